// The node-preview shaders the editor builds validate on the real WGSL compiler, from the first graph
// through every rebuild after an edit.
#include "nodes/editor/editor_graph.h"
#include "nodes/editor/editor_reaction.h"

#include "support/gpu_fixture.h"

#include <gtest/gtest.h>

namespace gf::nodes {
namespace {

const Instant kT0{std::chrono::seconds(50)};

class EditorPreviewGpu : public test::GpuTest {};

TEST_F(EditorPreviewGpu, FirstPreviewAndRebuildsValidate) {
    gpu::DeviceWgslValidator validator(gpu());
    ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
    NodeIndex x = graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f, kT0);
    graph.add_node(ShaderFunction::InputY, -2.5f, -1.0f, kT0);
    EditorGraph editor = EditorGraph::create(
        std::move(graph), {{ShaderFunction::LineStep, NodesAllowed::finite(1)}}, validator, kT0);
    ASSERT_TRUE(editor.preview_shader->shader) << "the first preview did not validate";

    // Take a line step from the palette, drop it in the graph and wire it between x and the output.
    Instant now = kT0;
    PanZoom pz = editor.view.effective(now);
    Vec2 entry = editor.palette_entry_position(0, now);
    Vec2 pointer{entry.x / pz.zoom + pz.pan.x + editor.view.aspect_ratio(),
                 entry.y / pz.zoom + pz.pan.y - 1.0f};
    editor.move_mouse(pointer, true, now);
    EditorChange added = editor.take_hold(now);
    ASSERT_TRUE(std::holds_alternative<change::NodeAdded>(added));
    NodeIndex step = std::get<grab::DragNode>(editor.grab).node;
    ASSERT_TRUE(editor_reaction(added).rebuild_preview);
    ASSERT_TRUE(editor.rebuild_preview_shader(validator)) << "preview with an unlinked line step";

    ASSERT_TRUE(editor.graph.connect(x, step, 0).has_value());
    ASSERT_TRUE(editor.graph.connect(step, editor.graph.output, 0).has_value());
    auto rebuilt = editor.rebuild_preview_shader(validator);
    ASSERT_TRUE(rebuilt) << rebuilt.error();
    EXPECT_EQ(editor.preview_shader->version, (ShaderVersion{kT0, 2}));
    EXPECT_EQ(editor.error, EditorError::NoError);
}

}  // namespace
}  // namespace gf::nodes
