/*
 * Turns a level-select scene snapshot into GPU work in two calls. prepare finds or creates the
 * shared LevelSelectPipeline in the renderer's storage, sizes its surfaces, refreshes the previews
 * and writes the frame's records. render then draws from that same stored pipeline, so it needs
 * some earlier prepare to have stored it.
 */
#include "game/level_select/render/level_select_primitive.h"

#include "base/fault.h"
#include "game/level_select/render/level_select_pipeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gf::game {

namespace {

std::uint32_t physical(float logical, float scale) {
    const double v = std::round(static_cast<double>(logical) * scale);
    // Zero, negative and NaN products all give 0, since NaN fails the comparison too; very large
    // ones clamp to the uint32 maximum.
    if (!(v > 0.0))
        return 0;
    return static_cast<std::uint32_t>(
        std::min(v, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

void LevelSelectPrimitive::prepare(const ui::PrepareContext& context, ui::Storage& storage,
                                   const Rect& bounds, const ui::Viewport& viewport) {
    LevelSelectPipeline* set = storage.find<LevelSelectPipeline>();
    if (set == nullptr)
        set = &storage.store(LevelSelectPipeline::create(context.device, context.queue, context.format));
    // A scale of zero, below zero or NaN counts as 1.
    const float s = viewport.scale_factor > 0.0f ? viewport.scale_factor : 1.0f;
    set->surfaces.resize(context.device, physical(bounds.width, s), physical(bounds.height, s));
    if (auto previews = set->update_previews(context.device, context.queue, scene_.creation_time,
                                             scene_.preview_shaders, &context.validator);
        !previews) {
        fault("Too many levels!: " + describe(previews.error()));
    }
    // By this point the surfaces and previews are already updated; an empty or NaN-sized widget
    // skips only the frame's records.
    if (!(bounds.width > 0.0f) || !(bounds.height > 0.0f))
        return;
    const LevelSelectFrame frame = level_select_frame(scene_, bounds.width, bounds.height, now_);
    auto written = set->prepare(context.queue, frame.uniforms, scene_.nodes, scene_.links, scene_.messages,
                                frame.character, frame.bones, frame.tubes, scene_.running);
    if (!written)
        fault("Too many levels!: " + model::debug_text(written.error()));
}

void LevelSelectPrimitive::render(WGPUCommandEncoder encoder, const ui::Storage& storage,
                                  WGPUTextureView target, const ui::ClipBounds& clip) {
    const LevelSelectPipeline* set = storage.find<LevelSelectPipeline>();
    // The pipeline exists only once some prepare has stored it.
    if (set == nullptr)
        fault("GPU error rendering level select!");
    // The clip rectangle goes over as floats, and the last argument passes whether the scene has a
    // ribbon position.
    set->render(target, encoder,
                {static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.width),
                 static_cast<float>(clip.height)},
                scene_.ribbon_position.has_value());
}

}  // namespace gf::game
