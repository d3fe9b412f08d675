#include "scene/composite/active_level_primitive.h"

#include "base/fault.h"
#include "scene/composite/active_level_pipeline.h"

namespace gf::scene {

void ActiveLevelPrimitive::prepare(const ui::PrepareContext& context, ui::Storage& storage,
                                   const Rect& bounds, const ui::Viewport& viewport) {
    ActiveLevelPipeline* set = storage.find<ActiveLevelPipeline>();
    if (set == nullptr)
        set = &storage.store(ActiveLevelPipeline::create(context.device, context.queue, context.format));
    set->fit(context.device, *this, bounds, viewport.scale_factor);
    // The editor refuses every edit that would outgrow a buffer, so a list that does not fit is a
    // broken invariant rather than something a player did.
    if (!set->prepare(context.queue, *this))
        fault("Passed too many instances for a buffer!: TooManyInstancesError");
    set->update_shaders(context.device, *this);
}

void ActiveLevelPrimitive::render(WGPUCommandEncoder encoder, const ui::Storage& storage,
                                  WGPUTextureView target, const ui::ClipBounds& clip) {
    const ActiveLevelPipeline* set = storage.find<ActiveLevelPipeline>();
    if (set == nullptr)
        fault("The level screen was rendered before it was prepared.");
    set->render(target, encoder,
                {static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.width),
                 static_cast<float>(clip.height)});
}

}  // namespace gf::scene
