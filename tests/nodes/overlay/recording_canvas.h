// A canvas that records what the overlay draws, and measures texts by a fixed rule: 10 px per byte,
// lines of 1.2 times the size, wrapped at the wrap width.
#pragma once

#include "nodes/overlay/overlay_canvas.h"

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace gf::nodes::test {

struct FillCommand {
    ui::Path path;
    ui::Fill fill;
};
struct StrokeCommand {
    ui::Path path;
    ui::Stroke stroke;
};
struct RectangleCommand {
    gf::Vec2 top_left;
    Size size;
    ui::Fill fill;
};
struct TextCommand {
    ui::Text text;
};
using Command = std::variant<FillCommand, StrokeCommand, RectangleCommand, TextCommand>;

class RecordingCanvas final : public OverlayCanvas {
  public:
    // Every draw call appends one command here in call order, and this class never clears it, so a
    // canvas reused across frames keeps earlier frames' commands.
    std::vector<Command> commands;

    void fill(const ui::Path& path, const ui::Fill& fill) override {
        commands.push_back(FillCommand{path, fill});
    }
    void stroke(const ui::Path& path, const ui::Stroke& stroke) override {
        commands.push_back(StrokeCommand{path, stroke});
    }
    void fill_rectangle(gf::Vec2 top_left, Size size, const ui::Fill& fill) override {
        commands.push_back(RectangleCommand{top_left, size, fill});
    }
    void fill_text(const ui::Text& text) override { commands.push_back(TextCommand{text}); }
    // The font and the content's characters are ignored: only the byte count, the size and the
    // line height matter.
    Size measure_text(std::string_view content, const text::Font&, float size, ui::LineHeight line_height,
                      std::optional<float> max_width) override {
        float width = 10.0f * static_cast<float>(content.size());
        // A 0.5-px case: 11 bytes give width 110; with a wrap width of 50 that is ceil(2.2) = 3
        // lines. With no wrap width, or one not above zero, it is 1 line.
        float lines = max_width && *max_width > 0 ? std::max(1.0f, std::ceil(width / *max_width)) : 1.0f;
        // The width is capped at the wrap width, so the 11-byte example returns (50, 3 ×
        // line_height.pixels(size)).
        return {max_width ? std::min(width, *max_width) : width, lines * line_height.pixels(size)};
    }

    std::vector<ui::Text> texts() const {
        std::vector<ui::Text> out;
        for (const Command& c : commands) {
            if (const auto* t = std::get_if<TextCommand>(&c))
                out.push_back(t->text);
        }
        return out;
    }
    // Returns the first recorded text whose content matches, or nullptr. The pointer points into
    // commands, so appending another command may leave it dangling.
    const ui::Text* find_text(std::string_view content) const {
        for (const Command& c : commands) {
            if (const auto* t = std::get_if<TextCommand>(&c); t && t->text.content == content)
                return &t->text;
        }
        return nullptr;
    }
    // Copies the recorded commands of one kind, in recording order; texts() is this with
    // TextCommand, unwrapped.
    template <typename T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const Command& c : commands) {
            if (const auto* t = std::get_if<T>(&c))
                out.push_back(*t);
        }
        return out;
    }
};

}  // namespace gf::nodes::test
