// The level select's primitive: what the map widget hands the renderer each frame, and the hooks that
// draw it. The first prepare builds the `LevelSelectPipeline` into the renderer's storage, where it stays
// for the program's life; the previews are rebuilt only when the level-select state is.
//
//   auto primitive = std::make_unique<gf::game::LevelSelectPrimitive>(
//       gf::game::draw_level_select(select, bounds, now), now);
#pragma once

#include "game/level_select/render/level_select_frame.h"
#include "platform/ui/primitive.h"

namespace gf::game {

class LevelSelectPrimitive final : public ui::Primitive {
  public:
    LevelSelectPrimitive(LevelSelectScene scene, Instant now) : scene_(std::move(scene)), now_(now) {}

    const LevelSelectScene& scene() const { return scene_; }

    // Sizes the surfaces to the widget in physical pixels, brings the previews up to date and writes the
    // frame's records. More than 256 levels, tubes, boxes or previews stop the game ("Too many levels!").
    void prepare(const ui::PrepareContext& context, ui::Storage& storage, const Rect& bounds,
                 const ui::Viewport& viewport) override;
    // The start machine is drawn exactly while a flight runs.
    void render(WGPUCommandEncoder encoder, const ui::Storage& storage, WGPUTextureView target,
                const ui::ClipBounds& clip) override;

  private:
    LevelSelectScene scene_;
    Instant now_;
};

}  // namespace gf::game
