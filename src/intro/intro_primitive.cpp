/*
 * Hands one frame's precomputed records to the renderer. `prepare` finds or builds the shared
 * scene pipeline in storage, uploads the records and passes physical-pixel bounds; `render` then
 * draws from that stored pipeline, so it depends on a `prepare` having run first.
 */
#include "intro/intro_primitive.h"

#include "base/fault.h"
#include "intro/intro_scene_pipeline.h"

namespace gf::intro {

void IntroPrimitive::prepare(const ui::PrepareContext& context, ui::Storage& storage, const Rect& bounds,
                             const ui::Viewport& viewport) {
    IntroScenePipeline* scene = storage.find<IntroScenePipeline>();
    if (scene == nullptr)
        scene = &storage.store(IntroScenePipeline::create(context.device, context.format));
    scene->scene.write_tube_uniforms(context.queue, frame_.tube_uniforms);
    // Framebuffers and viewport in the frame's own pixels, so a scaled display draws at full detail.
    const float k = viewport.scale_factor > 0.0f ? viewport.scale_factor : 1.0f;
    const gpu::PassViewport physical{bounds.x * k, bounds.y * k, bounds.width * k, bounds.height * k};
    scene->prepare(context.device, context.queue, physical, frame_.uniforms, frame_.bones);
}

void IntroPrimitive::render(WGPUCommandEncoder encoder, const ui::Storage& storage, WGPUTextureView target,
                            const ui::ClipBounds& clip) {
    const IntroScenePipeline* scene = storage.find<IntroScenePipeline>();
    // Reached only if `render` runs without any earlier `prepare`.
    if (scene == nullptr)
        fault("GPU error rendering intro!");
    // The integer clip rectangle becomes floats to match the kept bounds that `render` cuts
    // against.
    scene->render(encoder, target,
                  {static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.width),
                   static_cast<float>(clip.height)});
}

}  // namespace gf::intro
