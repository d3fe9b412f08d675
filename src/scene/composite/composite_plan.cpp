/*
 * Turns a frame's instance counts into the ordered steps the level screen records: the scene
 * passes, a main pass, a blur, a detail pass over the blur, and a blit. A draw is listed only when
 * its count is above zero, so the plan's shape follows the buffers exactly.
 */
#include "scene/composite/composite_plan.h"

namespace gf::scene {

std::vector<CompositeStep> plan_composite_frame(const CompositeFrameState& state) {
    std::vector<CompositeStep> steps;
    steps.push_back({CompositeStepKind::ScenePasses,
                     "Scene passes",
                     CompositeImage::None,
                     CompositeImage::SceneLayers,
                     {}});
    // Without drawable surfaces the plan is that single step.
    if (!state.surfaces_drawable)
        return steps;

    auto add = [](std::vector<CompositeDraw>& draws, CompositeDrawKind kind, std::uint32_t instances) {
        if (instances > 0)
            draws.push_back({kind, instances});
    };

    CompositeStep main{
        CompositeStepKind::Pass, "Render pass", CompositeImage::SceneLayers, CompositeImage::Surfaces, {}};
    // Draws keep the order they are pushed in, which is the order they are drawn in.
    if (state.has_scene_viewport)
        main.draws.push_back({CompositeDrawKind::SceneComposite, 1});
    // The background is one quad over the whole widget; it marks the stencil the rest draw through.
    main.draws.push_back({CompositeDrawKind::Background, 1});
    // Symbol kinds are tried in array order, and a zero adds nothing, so sixteen zeros leave only
    // the background and any links.
    for (std::uint32_t count : state.symbols)
        add(main.draws, CompositeDrawKind::Symbols, count);
    add(main.draws, CompositeDrawKind::Links, state.links);
    steps.push_back(std::move(main));

    steps.push_back(
        {CompositeStepKind::Blur, "Blur", CompositeImage::Surfaces, CompositeImage::BlurredSurfaces, {}});

    CompositeStep detail{CompositeStepKind::Pass,
                         "Render pass",
                         CompositeImage::BlurredSurfaces,
                         CompositeImage::Surfaces,
                         {}};
    // Outlines, bodies and trays each take one instance per node: with three nodes and nothing
    // else, the detail pass holds those three draws of 3.
    add(detail.draws, CompositeDrawKind::Outlines, state.nodes);
    add(detail.draws, CompositeDrawKind::Bodies, state.nodes);
    add(detail.draws, CompositeDrawKind::Trays, state.nodes);
    add(detail.draws, CompositeDrawKind::Previews, state.previews);
    add(detail.draws, CompositeDrawKind::Sockets, state.sockets);
    add(detail.draws, CompositeDrawKind::MessageBoxes, state.message_boxes);
    steps.push_back(std::move(detail));

    steps.push_back({CompositeStepKind::Blit, "Blit", CompositeImage::Surfaces, CompositeImage::Frame, {}});
    return steps;
}

}  // namespace gf::scene
