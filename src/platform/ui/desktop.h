// The desktop's services for the application: opening a web address in the user's browser and the
// clipboard. Failures are error texts.
//
// A link is opened by the desktop's `xdg-open`, found on PATH and started with the address as its one
// argument (no shell ever reads the address). Starting it is quick and happens on the caller's thread;
// how it ends is only known once it exits, which may take as long as the browser it starts, so that is
// waited for on a thread of its own. A program that cannot start, or that exits with a status other than
// 0, is reported through `on_failure`, at most once, on whichever thread found it.
#pragma once

#include "base/result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gf::ui {

using UrlFailure = std::function<void(const std::string& error)>;

void open_url(std::string_view address, UrlFailure on_failure);

// The system clipboard; it needs the window system (a running application).
class Clipboard {
  public:
    // The clipboard's text; nothing when it holds none.
    std::optional<std::string> read() const;
    Result<Ok, std::string> write(std::string_view text);
};

}  // namespace gf::ui
