// The level screen's frame as data: the passes in their order with what they read and write, one draw
// per kind of instance whatever the counts, and no draw for a kind without instances.
#include "scene/composite/composite_plan.h"

#include <gtest/gtest.h>

namespace gf::scene {
namespace {

using K = CompositeDrawKind;

// Every counted kind is nonzero here and has_scene_viewport is set, so both render passes get
// their full draw lists.
CompositeFrameState busy() {
    CompositeFrameState s;
    s.surfaces_drawable = true;
    s.has_scene_viewport = true;
    s.symbols[0] = 30;  // Add
    s.symbols[8] = 2;   // Sin
    // 34 * 80 = 2720, the instance count the main pass's single Links draw must carry.
    s.links = 34 * 80;
    s.nodes = 60;
    s.previews = 3;
    s.sockets = 150;
    s.message_boxes = 4;
    return s;
}

TEST(CompositePlan, OrdersThePassesAndNamesWhatEachReadsAndWrites) {
    auto plan = plan_composite_frame(busy());
    // The five steps are the scene passes, then the main pass into the surfaces, the blur, the
    // detail pass over the blurred surfaces, and the blit to the frame.
    ASSERT_EQ(plan.size(), 5u);
    const CompositeStepKind kinds[] = {CompositeStepKind::ScenePasses, CompositeStepKind::Pass,
                                       CompositeStepKind::Blur, CompositeStepKind::Pass,
                                       CompositeStepKind::Blit};
    const CompositeImage reads[] = {CompositeImage::None, CompositeImage::SceneLayers,
                                    CompositeImage::Surfaces, CompositeImage::BlurredSurfaces,
                                    CompositeImage::Surfaces};
    const CompositeImage writes[] = {CompositeImage::SceneLayers, CompositeImage::Surfaces,
                                     CompositeImage::BlurredSurfaces, CompositeImage::Surfaces,
                                     CompositeImage::Frame};
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].kind, kinds[i]) << i;
        EXPECT_EQ(plan[i].reads, reads[i]) << i;
        EXPECT_EQ(plan[i].writes, writes[i]) << i;
    }
    EXPECT_EQ(plan[1].label, "Render pass");
    EXPECT_EQ(plan[3].label, "Render pass");
}

TEST(CompositePlan, DrawsEachKindOnceWithAllItsInstances) {
    auto plan = plan_composite_frame(busy());
    // Each nonzero symbol slot gets its own Symbols draw, in slot order, so 30 and 2 stay two
    // draws rather than one of 32.
    const std::vector<CompositeDraw> main{
        {K::SceneComposite, 1}, {K::Background, 1}, {K::Symbols, 30}, {K::Symbols, 2}, {K::Links, 2720}};
    // Outlines, bodies and trays each draw once with one instance per node, 60 apiece.
    const std::vector<CompositeDraw> detail{{K::Outlines, 60}, {K::Bodies, 60},   {K::Trays, 60},
                                            {K::Previews, 3},  {K::Sockets, 150}, {K::MessageBoxes, 4}};
    EXPECT_EQ(plan[1].draws, main);
    EXPECT_EQ(plan[3].draws, detail);
}

TEST(CompositePlan, LeavesOutWhatThereIsNothingOf) {
    // Only surfaces_drawable is set and every count is left at its default, yet all five steps
    // remain.
    CompositeFrameState empty;
    empty.surfaces_drawable = true;
    auto plan = plan_composite_frame(empty);
    ASSERT_EQ(plan.size(), 5u);
    // Before the first prepare the scene square is not composited; the background always draws.
    EXPECT_EQ(plan[1].draws, (std::vector<CompositeDraw>{{K::Background, 1}}));
    // With no nodes, previews, sockets or boxes, the detail pass still runs but records no draw.
    EXPECT_TRUE(plan[3].draws.empty());

    // Zeroing the one count drops the MessageBoxes draw from an otherwise busy detail pass.
    CompositeFrameState no_boxes = busy();
    no_boxes.message_boxes = 0;
    const auto busy_plan = plan_composite_frame(no_boxes);
    for (const CompositeDraw& d : busy_plan[3].draws)
        EXPECT_NE(d.kind, K::MessageBoxes);
}

TEST(CompositePlan, AMinimisedWindowRunsOnlyTheScenePasses) {
    CompositeFrameState s = busy();
    // Without a drawable surface the plan ends after the scene passes, with no main, blur, detail
    // or blit step.
    s.surfaces_drawable = false;
    auto plan = plan_composite_frame(s);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].kind, CompositeStepKind::ScenePasses);
}

}  // namespace
}  // namespace gf::scene
