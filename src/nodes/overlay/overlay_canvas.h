// What the node editor overlay draws on: the four operations of the GUI canvas it uses (fills, strokes,
// texts and text measurement), as an interface so that the level screen hands it the real canvas frame
// and tests hand it a recorder of the same calls.
#pragma once

#include "platform/ui/widgets/canvas.h"

#include <optional>
#include <string_view>

namespace gf::nodes {

class OverlayCanvas {
  public:
    virtual ~OverlayCanvas() = default;
    virtual void fill(const ui::Path& path, const ui::Fill& fill) = 0;
    virtual void stroke(const ui::Path& path, const ui::Stroke& stroke) = 0;
    virtual void fill_rectangle(Vec2 top_left, Size size, const ui::Fill& fill) = 0;
    virtual void fill_text(const ui::Text& text) = 0;
    virtual Size measure_text(std::string_view content, const text::Font& font, float size,
                              ui::LineHeight line_height, std::optional<float> max_width) = 0;
};

// The GUI canvas frame of one draw.
class FrameCanvas final : public OverlayCanvas {
  public:
    explicit FrameCanvas(ui::Frame& frame) : frame_(frame) {}
    void fill(const ui::Path& path, const ui::Fill& fill) override { frame_.fill(path, fill); }
    void stroke(const ui::Path& path, const ui::Stroke& stroke) override { frame_.stroke(path, stroke); }
    void fill_rectangle(Vec2 top_left, Size size, const ui::Fill& fill) override {
        frame_.fill_rectangle(top_left, size, fill);
    }
    void fill_text(const ui::Text& text) override { frame_.fill_text(text); }
    Size measure_text(std::string_view content, const text::Font& font, float size,
                      ui::LineHeight line_height, std::optional<float> max_width) override {
        return frame_.measure_text(content, font, size, line_height, max_width);
    }

  private:
    ui::Frame& frame_;
};

}  // namespace gf::nodes
