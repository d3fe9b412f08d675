// The level screen for the renderer (module gf_scene_composite): one custom primitive that draws the
// node editor, the scene square and the dialogue boxes. The node editor widget builds it every frame;
// its prepare makes the `ActiveLevelPipeline` on first use (kept in the renderer's storage for the
// program's life) and brings every buffer up to date, and its render records the frame's passes
// (composite_plan.h). Plain data besides the two hooks.
#pragma once

#include "base/rect.h"
#include "game/dialogue/message_boxes.h"
#include "nodes/pipeline/instances.h"
#include "platform/ui/primitive.h"
#include "scene/scene_primitive.h"
#include "shaders/uniforms.h"

#include <cstdint>
#include <vector>

namespace gf::scene {

struct ActiveLevelPrimitive final : ui::Primitive {
    nodes::GraphPrimitive nodes;
    ScenePrimitive scene;
    shaders::ActiveLevelUniforms uniforms;
    // The graph's literal values in literal-slot order.
    std::vector<float> literals;
    // The scene square in logical pixels.
    Rect scene_bounds;
    // Side of the player's shader layer in texels.
    std::uint32_t scene_resolution = 896;
    std::vector<game::MessageBoxInstance> messages;

    void prepare(const ui::PrepareContext& context, ui::Storage& storage, const Rect& bounds,
                 const ui::Viewport& viewport) override;
    void render(WGPUCommandEncoder encoder, const ui::Storage& storage, WGPUTextureView target,
                const ui::ClipBounds& clip) override;
};

}  // namespace gf::scene
