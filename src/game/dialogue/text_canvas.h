// What the dialogue and the tutorial texts draw on: the GUI canvas's frame in the game, a recorder in
// tests that keeps every command so that positions, sizes and colours can be checked without pixels.
// Heights come from the canvas too, so that the boxes behind texts are measured by the same text layer
// that draws them.
#pragma once

#include "platform/ui/painter.h"
#include "platform/ui/widgets/canvas.h"

#include <optional>
#include <string_view>

namespace gf::game {

// The game's faces for screen texts: dialogue lines and tutorial texts, and the title face used by the
// author labels and the intro.
inline constexpr text::Font kLineFont{"Inconsolata", text::Weight::Light};
inline constexpr text::Font kTitleFont{"Major Mono Display", text::Weight::Normal};

class TextCanvas {
  public:
    virtual ~TextCanvas() = default;
    virtual Size size() const = 0;
    virtual void fill_text(const ui::Text& text) = 0;
    virtual void fill_rectangle(Vec2 top_left, Size size, ui::Colour colour) = 0;
    virtual void fill_path(const ui::Path& path, ui::Colour colour) = 0;
    // Height of the laid-out text in logical pixels.
    virtual float text_height(std::string_view content, const text::Font& font, float size, float line_height,
                              std::optional<float> wrap_width) = 0;
};

// The canvas frame of a canvas program.
class FrameCanvas final : public TextCanvas {
  public:
    explicit FrameCanvas(ui::Frame& frame) : frame_(frame) {}
    Size size() const override { return frame_.size(); }
    void fill_text(const ui::Text& text) override { frame_.fill_text(text); }
    void fill_rectangle(Vec2 top_left, Size size, ui::Colour colour) override {
        frame_.fill_rectangle(top_left, size, ui::Fill{colour});
    }
    void fill_path(const ui::Path& path, ui::Colour colour) override { frame_.fill(path, colour); }
    float text_height(std::string_view content, const text::Font& font, float size, float line_height,
                      std::optional<float> wrap_width) override {
        return frame_.measure_text(content, font, size, ui::LineHeight::relative(line_height), wrap_width)
            .height;
    }

  private:
    ui::Frame& frame_;
};

}  // namespace gf::game
