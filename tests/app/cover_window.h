// A window of the test's own over the game's: a plain X window of one colour, made by an X client of
// its own on the same server, the way another program's window is laid over the game. It takes no
// window manager (override-redirect: the server places it where asked) and takes no input focus, so
// the game hears of it only through what the server tells every window it covers and uncovers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gf::app::test {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class CoverWindow {
  public:
    // Connects to `display` (":99") and makes the window at `rect`, filled with `rgb` (0xRRGGBB), not
    // yet shown; nullopt with `error` set when the server cannot be reached.
    static std::optional<CoverWindow> make(const std::string& display, ScreenRect rect, std::uint32_t rgb,
                                           std::string* error);

    // Maps or unmaps the window and waits until the server has done it.
    void show();
    void hide();

    CoverWindow(CoverWindow&&) noexcept;
    CoverWindow& operator=(CoverWindow&&) = delete;
    CoverWindow(const CoverWindow&) = delete;
    ~CoverWindow();

  private:
    struct Connection;
    explicit CoverWindow(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace gf::app::test
