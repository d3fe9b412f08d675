// A canvas that keeps what was drawn on it, for tests of screen texts: every text, rectangle and path in
// order, with heights measured by the real text layer in the game's faces.
#pragma once

#include "game/dialogue/text_canvas.h"

#include <string>
#include <variant>
#include <vector>

namespace gf::test {

// A rectangle as given to fill_rectangle, kept for tests to inspect.
struct DrawnRectangle {
    gf::Vec2 top_left;
    gf::Size size;
    ui::Colour colour;
};
struct DrawnPath {
    ui::Path path;
    ui::Colour colour;
};
using DrawCommand = std::variant<ui::Text, DrawnRectangle, DrawnPath>;

// Each draw call becomes a DrawCommand appended to commands in call order, while size and text
// measurement answer as a real canvas would, so layout code sees real heights.
class RecordingCanvas final : public game::TextCanvas {
  public:
    // The text system is held by reference and has to outlive the canvas.
    RecordingCanvas(ui::TextSystem& text, gf::Size size) : text_(text), size_(size) {}

    gf::Size size() const override { return size_; }
    void fill_text(const ui::Text& text) override { commands.push_back(text); }
    void fill_rectangle(gf::Vec2 top_left, gf::Size size, ui::Colour colour) override {
        commands.push_back(DrawnRectangle{top_left, size, colour});
    }
    void fill_path(const ui::Path& path, ui::Colour colour) override {
        commands.push_back(DrawnPath{path, colour});
    }
    float text_height(std::string_view content, const text::Font& font, float size, float line_height,
                      std::optional<float> wrap_width) override {
        // Measures with the real text layer, turning the plain line-height factor into a relative
        // line height.
        return text_.measure(content, font, size, ui::LineHeight::relative(line_height), wrap_width).height;
    }

    // The drawn texts alone, in drawing order, so a test can index them as the n-th text drawn.
    std::vector<ui::Text> texts() const {
        std::vector<ui::Text> out;
        for (const DrawCommand& c : commands) {
            if (const auto* t = std::get_if<ui::Text>(&c))
                out.push_back(*t);
        }
        return out;
    }
    // The drawn rectangles alone, in drawing order.
    std::vector<DrawnRectangle> rectangles() const {
        std::vector<DrawnRectangle> out;
        for (const DrawCommand& c : commands) {
            if (const auto* r = std::get_if<DrawnRectangle>(&c))
                out.push_back(*r);
        }
        return out;
    }

    // Public so tests can clear it between frames and read it directly.
    std::vector<DrawCommand> commands;

  private:
    ui::TextSystem& text_;
    gf::Size size_;
};

}  // namespace gf::test
