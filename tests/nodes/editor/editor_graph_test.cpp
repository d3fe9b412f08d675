// Scripted editor sessions: pointer moves, presses and releases on the palette, nodes, sockets and
// links, each step checked against the graph, the returned change and the toast.
#include "nodes/editor/editor_graph.h"
#include "nodes/editor/editor_actions.h"
#include "nodes/editor/editor_reaction.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gf::nodes {
namespace {

using namespace std::chrono_literals;

// The shared start instant. The graph, the editor and `now` all begin here, so the first preview
// version is (kT0, 0).
const Instant kT0{std::chrono::seconds(1000)};

// Accepts every shader, or refuses every one with a fixed message.
class StandInValidator final : public gpu::WgslValidator {
  public:
    // Chooses whether validate succeeds or fails.
    bool accept = true;
    // Counts how many times validate has been called.
    int calls = 0;
    // The refusal text is the one PreviewRebuildKeepsTheOldShaderOnFailure expects to see printed
    // after its prefix.
    Result<Ok, std::string> validate(std::string_view) override {
        ++calls;
        if (accept)
            return Ok{};
        return Err(std::string("1:1: expected a declaration"));
    }
};

// Checks only which alternative the EditorChange holds and ignores its payload.
template <typename T>
bool is(const EditorChange& change) {
    return std::holds_alternative<T>(change);
}

// Gives the text of the editor's current error, which is empty while the error is NoError.
std::string toast(const EditorGraph& editor) {
    return std::string(error_text(editor.error));
}

// An editor over the output node at (4, 0), an x input at (-2.5, 1) and an adder at (0, 0), with a
// palette of one adder and any number of multipliers.
struct Session : ::testing::Test {
    // Declared before `editor`, so the validator and `now` are already built when the `editor =
    // make()` initializer uses them.
    StandInValidator validator;
    Instant now = kT0;
    EditorGraph editor = make();
    // The indices follow creation order: the output node from ShaderNodeGraph::create first, then
    // x, then the adder.
    NodeIndex output = 0;
    NodeIndex x = 1;
    NodeIndex adder = 2;

    // The Add entry comes before the Multiply entry in the allowance list, which matches
    // palette_entry(0) and palette_entry(1) in the tests.
    EditorGraph make() {
        ShaderNodeGraph graph = ShaderNodeGraph::create(kT0);
        graph.add_node(ShaderFunction::InputX, -2.5f, 1.0f, kT0);
        graph.add_node(ShaderFunction::Add, 0.0f, 0.0f, kT0);
        AllowedNodes allowed{{ShaderFunction::Add, NodesAllowed::finite(1)},
                             {ShaderFunction::Multiply, NodesAllowed::infinite()}};
        return EditorGraph::create(std::move(graph), allowed, validator, kT0);
    }

    // The normalised pointer position over world point w.
    Vec2 pointer_over(Vec2 w) const {
        // Inverts the editor's mapping, world = (pointer - pan - (aspect, -1)) × zoom, which
        // PointerMapsToTheWorldThroughTheView checks at pointer (0, 0).
        PanZoom pz = editor.view.effective(now);
        return {w.x / pz.zoom + pz.pan.x + editor.view.aspect_ratio(), w.y / pz.zoom + pz.pan.y - 1.0f};
    }
    EditorChange move_to(Vec2 w) {
        // Every move advances the clock by 16 ms, so hover_since stamps from different moves
        // compare as different instants.
        now += 16ms;
        return editor.move_mouse(pointer_over(w), true, now);
    }
    // `dx` shifts the pointer horizontally from the socket anchor. The tests pass negative values
    // to land on the socket's literal field instead.
    EditorChange move_to_socket(NodeIndex node, std::size_t socket, float dx = 0.0f) {
        const Node& n = *editor.graph.dag.node_weight(node);
        Vec2 anchor = input_socket_anchor(n.function, socket);
        return move_to({n.position.x + anchor.x + dx, n.position.y + anchor.y});
    }
    EditorChange move_to_output(NodeIndex node) {
        const Node& n = *editor.graph.dag.node_weight(node);
        // A point 0.9 world units right of the node's centre is where LinkingFromAnOutputSocket
        // finds the OutputSocket part.
        return move_to({n.position.x + 0.9f, n.position.y});
    }
    EditorChange grab() { return editor.take_hold(now); }
    EditorChange release() { return editor.release_grab(now); }
    Vec2 palette_entry(std::uint32_t k) const { return editor.palette_entry_position(k, now); }
    std::uint32_t allowance(ShaderFunction kind) const { return editor.allowed_nodes.at(kind).count; }
    std::optional<std::pair<LinkIndex, NodeIndex>> link_into(NodeIndex node, std::size_t socket) const {
        return editor.graph.input_link(node, socket);
    }
    NodeIndex link(NodeIndex from, NodeIndex to, std::uint64_t socket) {
        auto made = editor.graph.connect(from, to, socket);
        EXPECT_TRUE(made.has_value());
        return editor.graph.input_link(to, socket)->first;
    }
};

// A refusing validator at creation leaves the preview with no shader, yet it still raises no
// toast.
TEST_F(Session, StartsIdleWithItsFirstPreview) {
    EXPECT_TRUE(std::holds_alternative<grab::Idle>(editor.grab));
    EXPECT_EQ(editor.hover, HoverTarget{hover::OverNothing{}});
    EXPECT_EQ(editor.created, kT0);
    EXPECT_EQ(editor.error, EditorError::NoError);
    ASSERT_TRUE(editor.preview_shader);
    // The first compile is stamped with the creation instant and counter 0. Each successful
    // rebuild raises the counter.
    EXPECT_EQ(editor.preview_shader->version, (ShaderVersion{kT0, 0}));
    ASSERT_TRUE(editor.preview_shader->shader);
    EXPECT_EQ(*editor.preview_shader->shader, preview_source(editor.graph));

    StandInValidator refusing;
    refusing.accept = false;
    EditorGraph broken = EditorGraph::create(ShaderNodeGraph::create(kT0), {}, refusing, kT0);
    EXPECT_FALSE(broken.preview_shader->shader);
    EXPECT_EQ(broken.error, EditorError::NoError);  // a failed first compile shows no toast
}

TEST_F(Session, PointerMapsToTheWorldThroughTheView) {
    // The top-left corner of the widget is the view's left edge and top edge.
    editor.move_mouse({0.0f, 0.0f}, true, now);
    PanZoom pz = editor.view.effective(now);
    float a = editor.view.aspect_ratio();
    // These two expressions are the inverse of pointer_over, evaluated at pointer (0, 0).
    EXPECT_FLOAT_EQ(editor.world_pointer.x, (-a - pz.pan.x) * pz.zoom);
    EXPECT_FLOAT_EQ(editor.world_pointer.y, (1.0f - pz.pan.y) * pz.zoom);
    EXPECT_TRUE(editor.pointer_inside);
    // The inside flag is taken from the caller, not worked out from the coordinates.
    editor.move_mouse({0.5f, -0.5f}, false, now);
    EXPECT_FALSE(editor.pointer_inside);
}

TEST_F(Session, TakingANodeFromThePaletteAndDroppingItBack) {
    std::uint32_t nodes = editor.graph.dag.node_count();
    move_to(palette_entry(0));
    ASSERT_EQ(editor.grab, GrabState{(grab::HoverPalette{palette_entry(0), ShaderFunction::Add})});
    EXPECT_EQ(editor.hover, HoverTarget{hover::OverPaletteEntry{ShaderFunction::Add}});
    EXPECT_EQ(editor.hover_since, now);

    // Grabbing over a palette entry creates the node at once: the Add allowance drops from 1 to 0,
    // the node count rises by one, and the new node sits at the entry's position, carried with
    // over_palette set.
    EditorChange taken = grab();
    // The payload's false matches the appended case in AddIntoAVacatedLowSlotRecompiles.
    EXPECT_EQ(taken, EditorChange{(change::NodeAdded{ShaderFunction::Add, false})});
    EXPECT_EQ(allowance(ShaderFunction::Add), 0u);
    EXPECT_EQ(editor.graph.dag.node_count(), nodes + 1);
    auto* drag = std::get_if<grab::DragNode>(&editor.grab);
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->over_palette);
    NodeIndex created = drag->node;
    EXPECT_EQ(editor.graph.dag.node_weight(created)->position, palette_entry(0));

    // Carried a little, still over the palette, and let go: the node goes back.
    Vec2 entry = palette_entry(0);
    // A point 0.5 above the entry is still over the palette, so releasing there returns the node.
    EXPECT_TRUE(is<change::NodeMoved>(move_to({entry.x + 0.1f, entry.y + 0.5f})));
    // Dropping on the palette removes the node and refunds the allowance without a toast.
    EXPECT_EQ(release(), EditorChange{change::NodeRemoved{}});
    EXPECT_EQ(allowance(ShaderFunction::Add), 1u);
    EXPECT_EQ(editor.graph.dag.node_count(), nodes);
    EXPECT_FALSE(editor.graph.dag.contains_node(created));
    EXPECT_EQ(toast(editor), "");
}

TEST_F(Session, AUsedUpPaletteEntryKeepsItsSlot) {
    move_to(palette_entry(0));
    grab();
    // Dropping away from the palette keeps the node. It reports NoChange because NodeAdded was
    // already reported at the grab.
    move_to({0.0f, 3.0f});
    EXPECT_EQ(release(), EditorChange{change::NoChange{}});
    EXPECT_EQ(allowance(ShaderFunction::Add), 0u);

    // Entry 0 is no longer hit, and the multiplier stays in slot 1 instead of moving up.
    move_to(palette_entry(0));
    // An entry whose allowance is used up is no longer hit, so the pointer is not in HoverPalette
    // there.
    EXPECT_FALSE(std::holds_alternative<grab::HoverPalette>(editor.grab));
    EXPECT_EQ(grab(), EditorChange{change::NoChange{}});  // a rubber band, no node
    release();
    move_to(palette_entry(1));
    // Multiply stays at slot 1 even though the Add entry before it is empty.
    EXPECT_EQ(editor.grab, GrabState{(grab::HoverPalette{palette_entry(1), ShaderFunction::Multiply})});
    EXPECT_TRUE(is<change::NodeAdded>(grab()));
    // An infinite allowance is not counted down when a node is taken.
    EXPECT_EQ(editor.allowed_nodes.at(ShaderFunction::Multiply), NodesAllowed::infinite());
}

TEST_F(Session, DeleteKeyDoesNotGiveTheNodeBack) {
    move_to(palette_entry(0));
    grab();
    NodeIndex created = std::get<grab::DragNode>(editor.grab).node;
    // Deleting the carried palette node removes it without refunding the allowance, unlike
    // dropping it back on the palette.
    EXPECT_EQ(editor.delete_node(), std::optional<EditorChange>{change::NodeRemoved{}});
    EXPECT_FALSE(editor.graph.dag.contains_node(created));
    EXPECT_TRUE(std::holds_alternative<grab::Idle>(editor.grab));
    EXPECT_EQ(allowance(ShaderFunction::Add), 0u);
}

TEST_F(Session, MainNodesCannotBeDroppedOnThePalette) {
    move_to(editor.graph.dag.node_weight(x)->position);
    EXPECT_EQ(grab(), EditorChange{change::Grabbed{}});
    // Slot 3 is past both entries yet still over the palette, as the assertion checks.
    Vec2 entry = palette_entry(3);
    move_to(entry);
    ASSERT_TRUE(std::get<grab::DragNode>(editor.grab).over_palette);

    // The protected node is refused, stays in the graph and stays on the pointer. The false
    // payload means the graph was not changed.
    EXPECT_EQ(release(), EditorChange{(change::Refused{EditorError::ProtectedNode, false})});
    EXPECT_EQ(toast(editor), "Can't delete the main input/output nodes.");
    EXPECT_TRUE(editor.graph.dag.contains_node(x));
    // Still on the pointer until it is let go outside the palette.
    ASSERT_TRUE(std::holds_alternative<grab::DragNode>(editor.grab));
    EXPECT_TRUE(is<change::NodeMoved>(move_to({-1.0f, 3.0f})));
    EXPECT_EQ(editor.graph.dag.node_weight(x)->position, (Vec2{-1.0f, 3.0f}));
    // Letting go away from the palette reports NoChange. The pointer is still over x, so the state
    // becomes HoverNode.
    EXPECT_EQ(release(), EditorChange{change::NoChange{}});
    EXPECT_TRUE(std::holds_alternative<grab::HoverNode>(editor.grab));
    EXPECT_EQ(toast(editor), "Can't delete the main input/output nodes.");  // until the next refusal
}

TEST_F(Session, LinkingFromAnOutputSocket) {
    move_to_output(x);
    ASSERT_EQ(std::get<grab::HoverNode>(editor.grab).hit.part, NodePart::OutputSocket);
    EXPECT_EQ(grab(), EditorChange{change::Grabbed{}});
    // The link has no target until the pointer reaches an input socket.
    EXPECT_EQ(editor.grab, GrabState{(grab::LinkFromOutput{x, std::nullopt})});

    move_to_socket(adder, 1);
    // While over a socket, the grab records it as the target, and the hover names that socket's
    // node.
    EXPECT_EQ(editor.grab, GrabState{(grab::LinkFromOutput{x, SocketTarget{adder, 1}})});
    EXPECT_EQ(editor.hover, HoverTarget{hover::OverNode{adder}});
    EXPECT_EQ(release(), EditorChange{change::Linked{}});
    ASSERT_TRUE(link_into(adder, 1));
    EXPECT_EQ(link_into(adder, 1)->second, x);

    // Let go over empty space: nothing is made.
    move_to_output(x);
    grab();
    move_to({0.0f, 5.0f});
    // Releasing over empty space keeps only the earlier x-to-adder link.
    EXPECT_EQ(release(), EditorChange{change::NoChange{}});
    EXPECT_EQ(editor.graph.dag.edge_count(), 1u);
}

TEST_F(Session, PullingALinkOffAndPuttingItBack) {
    link(x, adder, 0);
    move_to_socket(adder, 0);
    // Grabbing a connected input picks up its link and keeps the link's source node.
    EXPECT_EQ(grab(), EditorChange{change::Grabbed{}});
    ASSERT_TRUE(std::holds_alternative<grab::DragLink>(editor.grab));
    EXPECT_EQ(std::get<grab::DragLink>(editor.grab).source, x);

    move_to({0.0f, 5.0f});
    // Dropping a pulled link on empty space deletes it and reports Unlinked.
    EXPECT_EQ(release(), EditorChange{change::Unlinked{}});
    EXPECT_FALSE(link_into(adder, 0));
    EXPECT_EQ(editor.graph.dag.edge_count(), 0u);

    link(x, adder, 0);
    move_to_socket(adder, 0);
    grab();
    // A point 0.05 left of the anchor still hits socket 0, so the pulled link goes back and
    // reports Linked rather than Unlinked.
    move_to_socket(adder, 0, -0.05f);
    EXPECT_EQ(release(), EditorChange{change::Linked{}});
    ASSERT_TRUE(link_into(adder, 0));
    EXPECT_EQ(link_into(adder, 0)->second, x);
    EXPECT_EQ(editor.graph.dag.edge_count(), 1u);
}

TEST_F(Session, LinkThatWouldCloseACycleIsRefused) {
    NodeIndex second = editor.graph.add_node(ShaderFunction::Add, 3.0f, 3.0f, now);
    // With adder already feeding second, linking second's output into the adder would close a
    // loop.
    link(adder, second, 0);
    move_to_output(second);
    grab();
    move_to_socket(adder, 1);
    EditorChange refused = release();
    // The false payload means no link was pulled, so the graph is unchanged and the reaction is
    // empty apart from the toast.
    EXPECT_EQ(refused, EditorChange{(change::Refused{EditorError::WouldCycle, false})});
    EXPECT_EQ(toast(editor), "Could not connect nodes, this would create a cycle!");
    EXPECT_FALSE(link_into(adder, 1));
    EXPECT_TRUE(link_into(second, 0));
    EXPECT_EQ(editor_reaction(refused), EditorReaction{});  // nothing changed: only the toast
}

TEST_F(Session, PulledLinkDroppedIntoACycleIsGoneAndRecompiles) {
    // x -> adder -> second -> third; pulling second -> third and dropping it on the adder would loop.
    NodeIndex second = editor.graph.add_node(ShaderFunction::Add, 3.0f, 3.0f, now);
    NodeIndex third = editor.graph.add_node(ShaderFunction::Add, 6.0f, 6.0f, now);
    link(x, adder, 0);
    link(adder, second, 0);
    link(second, third, 0);
    move_to_socket(third, 0);
    grab();
    move_to_socket(adder, 1);
    EditorChange refused = release();
    // The true payload means a pulled link was removed before the refusal, so the graph did
    // change.
    EXPECT_EQ(refused, EditorChange{(change::Refused{EditorError::WouldCycle, true})});
    EXPECT_EQ(toast(editor), "Could not connect nodes, this would create a cycle!");
    EXPECT_FALSE(link_into(third, 0));  // the pulled link is gone
    EXPECT_FALSE(link_into(adder, 1));
    // The two remaining links are x to adder and adder to second.
    EXPECT_EQ(editor.graph.dag.edge_count(), 2u);
    // The game treats it as the unlink it is: new preview, recompiled level shader, tutorial told.
    EXPECT_EQ(editor_reaction(refused), editor_reaction(change::Unlinked{}));
}

TEST_F(Session, LockedSocketsAndLinksCannotBeTaken) {
    NodeIndex link_index = link(x, adder, 0);
    editor.graph.dag.edge_weight(link_index)->locked = true;
    editor.graph.dag.node_weight(adder)->fields[1].locked = true;

    move_to_socket(adder, 0);
    // A locked link makes the socket a LockedInput part. Grabbing it does nothing and leaves the
    // hover in place.
    ASSERT_EQ(std::get<grab::HoverNode>(editor.grab).hit.part, NodePart::LockedInput);
    EXPECT_EQ(grab(), EditorChange{change::NoChange{}});
    EXPECT_TRUE(std::holds_alternative<grab::HoverNode>(editor.grab));
    // The locked literal field at -0.4 cannot be dragged, so its value stays 0.
    move_to_socket(adder, 1, -0.4f);
    EXPECT_EQ(grab(), EditorChange{change::NoChange{}});
    EXPECT_EQ(editor.graph.literal(adder, 1), 0.0f);

    // A link held over a locked socket has no target there.
    NodeIndex other = editor.graph.add_node(ShaderFunction::Sin, 0.0f, 4.0f, now);
    move_to_output(other);
    grab();
    move_to_socket(adder, 1);
    // A locked socket is never offered as a target, so the release below makes nothing.
    EXPECT_EQ(editor.grab, GrabState{(grab::LinkFromOutput{other, std::nullopt})});
    EXPECT_EQ(release(), EditorChange{change::NoChange{}});
    // The locked link keeps its index through all of this.
    EXPECT_EQ(link_into(adder, 0)->first, link_index);
    EXPECT_FALSE(link_into(adder, 1));
}

TEST_F(Session, DeleteKeyRemovesTheHoveredNode) {
    link(x, adder, 0);
    move_to({0.0f, 0.0f});
    // Deleting the adder also removes its link, so the edge count drops to 0.
    EXPECT_EQ(editor.delete_node(), std::optional<EditorChange>{change::NodeRemoved{}});
    EXPECT_FALSE(editor.graph.dag.contains_node(adder));
    EXPECT_EQ(editor.graph.dag.edge_count(), 0u);
    EXPECT_TRUE(std::holds_alternative<grab::Idle>(editor.grab));
    EXPECT_EQ(editor.hover, HoverTarget{hover::OverNode{adder}});  // until the pointer moves again

    // Nothing hovered: nothing happens.
    move_to({0.0f, 8.0f});
    // With nothing hovered there is nothing to delete, so the call returns nullopt.
    EXPECT_EQ(editor.delete_node(), std::nullopt);
    // The output node is protected.
    move_to({4.0f, 0.0f});
    // The output node is protected, so the call returns nullopt but still sets the toast and keeps
    // the hover.
    EXPECT_EQ(editor.delete_node(), std::nullopt);
    EXPECT_EQ(toast(editor), "Can't delete the main input/output nodes.");
    EXPECT_TRUE(std::holds_alternative<grab::HoverNode>(editor.grab));
}

TEST_F(Session, DeletedNodeLeavesTheSelection) {
    NodeIndex second = editor.graph.add_node(ShaderFunction::Sin, 2.0f, 2.0f, now);
    // A band from (-1, -1) to (2.5, 2.5) encloses the adder at (0, 0) and second at (2, 2). It
    // leaves out x at (-2.5, 1) and the output at (4, 0).
    move_to({-1.0f, -1.0f});
    grab();
    move_to({2.5f, 2.5f});
    release();
    ASSERT_EQ(editor.selection, (std::vector<NodeIndex>{adder, second}));

    move_to({0.0f, 0.0f});
    ASSERT_TRUE(editor.delete_node());
    // Deleting the hovered adder also takes it out of the selection.
    EXPECT_EQ(editor.selection, (std::vector<NodeIndex>{second}));

    // Dragging the rest of the selection moves it without losing its way.
    move_to({2.0f, 2.0f});
    // Grabbing a node that is in the selection moves the whole selection instead of dragging the
    // one node.
    EXPECT_EQ(grab(), EditorChange{change::Grabbed{}});
    ASSERT_TRUE(std::holds_alternative<grab::MoveSelection>(editor.grab));
    EditorChange moved = move_to({3.0f, 1.0f});
    ASSERT_TRUE(is<change::SelectionMoved>(moved));
    EXPECT_EQ(std::get<change::SelectionMoved>(moved).moves.size(), 1u);
    Vec2 at = editor.graph.dag.node_weight(second)->position;
    // Grabbed at second's centre (2, 2) and moved to (3, 1), the offset (1, -1) puts second at (3,
    // 1).
    EXPECT_NEAR(at.x, 3.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_EQ(toast(editor), "");
}

TEST_F(Session, RubberBandSelectsTheSameNodesFromAnyCorner) {
    NodeIndex second = editor.graph.add_node(ShaderFunction::Sin, 2.0f, 2.0f, now);
    NodeIndex edge =
        editor.graph.add_node(ShaderFunction::Sqrt, 3.5f, 0.5f, now);  // on the band's right edge
    // All four corner orders span x -1..3.5 and y -1..3. `edge` at (3.5, 0.5) lies exactly on the
    // right side and is left out each time.
    const std::pair<Vec2, Vec2> corners[] = {
        {{-1.0f, -1.0f}, {3.5f, 3.0f}},
        {{3.5f, 3.0f}, {-1.0f, -1.0f}},
        {{-1.0f, 3.0f}, {3.5f, -1.0f}},
        {{3.5f, -1.0f}, {-1.0f, 3.0f}},
    };
    for (const auto& [from, to] : corners) {
        move_to(from);
        ASSERT_TRUE(std::holds_alternative<grab::Idle>(editor.grab));
        // Grabbing empty space starts a band, which first clears the selection.
        EXPECT_EQ(grab(), EditorChange{change::NoChange{}});
        EXPECT_TRUE(editor.selection.empty());
        // The selection changes while the band is dragged, yet the move itself reports NoChange.
        EXPECT_EQ(move_to(to), EditorChange{change::NoChange{}});
        EXPECT_EQ(editor.selection, (std::vector<NodeIndex>{adder, second})) << from.x << ", " << from.y;
        release();
    }
    EXPECT_TRUE(editor.graph.dag.contains_node(edge));

    // Moving the selection carries both nodes by the pointer's offset.
    move_to({0.0f, 0.0f});
    // From (0, 0) to (1, -2) the offset is (1, -2), so the adder moves to (1, -2) and second moves
    // from (2, 2) to (3, 0).
    grab();
    EditorChange moved = move_to({1.0f, -2.0f});
    ASSERT_TRUE(is<change::SelectionMoved>(moved));
    const auto& moves = std::get<change::SelectionMoved>(moved).moves;
    ASSERT_EQ(moves.size(), 2u);
    // Moves arrive as (new position, node) pairs in selection order.
    EXPECT_EQ(moves[0].second, adder);
    EXPECT_EQ(moves[1].second, second);
    EXPECT_NEAR(moves[0].first.x, 1.0f, 1e-5f);
    EXPECT_NEAR(moves[0].first.y, -2.0f, 1e-5f);
    EXPECT_NEAR(moves[1].first.x, 3.0f, 1e-5f);
    EXPECT_NEAR(moves[1].first.y, 0.0f, 1e-5f);
    EXPECT_EQ(editor.graph.dag.node_weight(second)->position, moves[1].first);
    EXPECT_EQ(release(), EditorChange{change::NoChange{}});
    // Grabbing an unselected body drops the selection.
    move_to({-2.5f, 1.0f});
    grab();
    EXPECT_TRUE(editor.selection.empty());
    EXPECT_TRUE(std::holds_alternative<grab::DragNode>(editor.grab));
}

TEST_F(Session, DraggingALiteralFollowsTheHorizontalMovement) {
    // A point 0.5 left of socket 1's anchor is its literal field.
    move_to_socket(adder, 1, -0.5f);
    EXPECT_EQ(grab(), EditorChange{change::Grabbed{}});
    ASSERT_TRUE(std::holds_alternative<grab::DragLiteral>(editor.grab));
    Vec2 start = editor.world_pointer;
    // Only the horizontal offset from the grab point counts. Plus 2 gives 2.0, and the later minus
    // 1.5 gives -1.5, because each value is measured from the start, not added step by step.
    EXPECT_EQ(move_to({start.x + 2.0f, start.y + 5.0f}), EditorChange{change::LiteralEdited{}});
    EXPECT_NEAR(editor.graph.literal(adder, 1), 2.0f, 1e-4f);
    move_to({start.x - 1.5f, start.y});
    EXPECT_NEAR(editor.graph.literal(adder, 1), -1.5f, 1e-4f);
    // Release reports the edit once more. Socket 0's literal is left untouched.
    EXPECT_EQ(release(), EditorChange{change::LiteralEdited{}});
    EXPECT_FALSE(std::holds_alternative<grab::DragLiteral>(editor.grab));
    EXPECT_EQ(editor.graph.literal(adder, 0), 0.0f);
}

TEST_F(Session, CarriedNodeThatVanishesEndsTheCarry) {
    move_to({0.0f, 0.0f});
    grab();
    ASSERT_TRUE(std::holds_alternative<grab::DragNode>(editor.grab));
    ASSERT_EQ(editor.graph.delete_node(adder), EditorError::NoError);
    // When the carried node has been deleted from the graph, the next move ends the carry, returns
    // to Idle and shows the nonexistent-node toast.
    EXPECT_EQ(move_to({1.0f, 1.0f}), EditorChange{change::NoChange{}});
    EXPECT_TRUE(std::holds_alternative<grab::Idle>(editor.grab));
    EXPECT_EQ(toast(editor), "Error: Tried to access nonexistent node!");
}

TEST_F(Session, AddIntoAVacatedLowSlotRecompiles) {
    // Free slot 2 below a node with literals: the next palette node takes it and shifts the slots above.
    NodeIndex above = editor.graph.add_node(ShaderFunction::Sin, 0.0f, 4.0f, now);
    move_to({0.0f, 0.0f});
    // Deleting the adder frees index 2, which lies below `above`.
    ASSERT_TRUE(editor.delete_node());
    move_to(palette_entry(1));
    EditorChange added = grab();
    // The next palette node reuses the freed index 2.
    EXPECT_EQ(std::get<grab::DragNode>(editor.grab).node, adder);
    EXPECT_LT(std::get<grab::DragNode>(editor.grab).node, above);
    // The true payload marks the reused low slot, and its reaction recompiles the level while
    // keeping the run going.
    EXPECT_EQ(added, EditorChange{(change::NodeAdded{ShaderFunction::Multiply, true})});
    EditorReaction reaction = editor_reaction(added);
    EXPECT_EQ(reaction.level, LevelUpdate::RecompileKeepRunState);
    EXPECT_FALSE(reaction.stop_run);

    // Appended at the end, nothing moves: the inspector refresh is enough.
    move_to({0.0f, -3.0f});
    release();
    move_to(palette_entry(1));
    EditorChange appended = grab();
    // An appended node reports false, and its reaction only refreshes the inspector.
    EXPECT_EQ(appended, EditorChange{(change::NodeAdded{ShaderFunction::Multiply, false})});
    EXPECT_EQ(editor_reaction(appended).level, LevelUpdate::RefreshInspector);
}

TEST_F(Session, ScrollZoomsAboutThePointer) {
    auto& free = *editor.view.free_placement();
    struct Case {
        float zoom, delta, expected;
    };
    // The last two rows meet the far bound of 40: zooming out stops there however far the wheel turns.
    const Case cases[] = {{3.2f, 1.0f, 3.0f}, {5.5f, -1.0f, 6.0f},   {5.5f, 1.0f, 5.0f},
                          {3.0f, 4.0f, 3.0f}, {39.8f, -1.0f, 40.0f}, {40.0f, -100.0f, 40.0f}};
    // Each line scrolled changes zoom by 0.5: a positive delta lowers it and a negative delta
    // raises it. The result is clamped between 3 and 40, so 3.2 + 1 gives 3.0 and 39.8 - 1 gives
    // 40.
    for (const Case& c : cases) {
        free.zoom = c.zoom;
        free.pan = {-0.5f, 0.1f};
        move_to({1.0f, 2.0f});
        Vec2 before = editor.world_pointer;
        editor.scroll(ScrollDelta{ScrollDelta::Unit::Lines, {0.0f, c.delta}});
        EXPECT_FLOAT_EQ(free.zoom, c.expected) << c.zoom << " " << c.delta;
        // Mapping the unchanged normalised pointer again under the new zoom and pan must give the
        // same world point, which shows the zoom is anchored at the pointer.
        editor.move_mouse(editor.pointer, true, now);
        EXPECT_NEAR(editor.world_pointer.x, before.x, 1e-4f);
        EXPECT_NEAR(editor.world_pointer.y, before.y, 1e-4f);
    }
    free.zoom = 5.5f;
    // A one-pixel scroll leaves the zoom at 5.5.
    editor.scroll(ScrollDelta{ScrollDelta::Unit::Pixels, {0.0f, 1.0f}});
    EXPECT_EQ(free.zoom, 5.5f);
}

TEST_F(Session, BoundViewIgnoresScrollAndPan) {
    // A locked lerp that has finished after 4 s leaves no free placement, so scrolling, starting a
    // pan and moving have no effect.
    editor.start_pan_zoom_lerp({-1.5f, 0.0f}, 4.5f, true, now);
    now += 4s;
    editor.view.tick(now);
    ASSERT_EQ(editor.view.free_placement(), nullptr);
    ViewPlacement bound = editor.view.placement;
    editor.scroll(ScrollDelta{ScrollDelta::Unit::Lines, {0.0f, 1.0f}});
    editor.start_pan();
    EXPECT_FALSE(editor.pan_drag);
    move_to({2.0f, 2.0f});
    EXPECT_EQ(editor.view.placement, bound);
}

TEST_F(Session, UnlockedLerpHandsTheViewBackToThePlayer) {
    // An unlocked lerp leaves a free placement afterwards, so two lines up add 2 × 0.5 to the
    // zoom.
    editor.start_pan_zoom_lerp({-1.5f, 0.0f}, 4.5f, false, now);
    now += 4s;
    editor.view.tick(now);
    ASSERT_NE(editor.view.free_placement(), nullptr);
    float zoom = editor.view.free_placement()->zoom;
    editor.scroll(ScrollDelta{ScrollDelta::Unit::Lines, {0.0f, -2.0f}});
    EXPECT_FLOAT_EQ(editor.view.free_placement()->zoom, zoom + 1.0f);
    editor.start_pan();
    EXPECT_TRUE(editor.pan_drag);
}

TEST_F(Session, PanDragMovesTheView) {
    // While panning, the pan moves by exactly the normalised pointer offset, (0.25, 0.25) here.
    // After end_pan it stops following the pointer.
    editor.move_mouse({1.0f, -1.0f}, true, now);
    editor.start_pan();
    editor.move_mouse({1.25f, -0.75f}, true, now);
    EXPECT_FLOAT_EQ(editor.view.free_placement()->pan.x, -0.90909094f + 0.25f);
    EXPECT_FLOAT_EQ(editor.view.free_placement()->pan.y, 0.18181819f + 0.25f);
    editor.end_pan();
    editor.move_mouse({1.5f, -0.5f}, true, now);
    EXPECT_FLOAT_EQ(editor.view.free_placement()->pan.x, -0.90909094f + 0.25f);
}

TEST_F(Session, HoverIsStampedOnlyWhenItsTargetChanges) {
    move_to({0.0f, 0.0f});
    Instant first = editor.hover_since;
    // Moving within the same node, even onto another of its parts, keeps the first stamp.
    move_to({0.1f, 0.05f});
    EXPECT_EQ(editor.hover_since, first);
    move_to_socket(adder, 0, -0.3f);  // another part of the same node
    EXPECT_EQ(editor.hover_since, first);
    // Moving onto x changes the hover target, so the stamp moves forward.
    move_to({-2.5f, 1.0f});
    EXPECT_EQ(editor.hover, HoverTarget{hover::OverNode{x}});
    EXPECT_GT(editor.hover_since, first);
}

TEST_F(Session, FixedPreviewTogglesTheHoveredNode) {
    move_to({0.0f, 0.0f});
    // Toggles the hovered adder's preview_open, which ends up false, and records the toggle time.
    editor.create_fixed_preview(now);
    EXPECT_FALSE(editor.graph.dag.node_weight(adder)->preview_open);
    EXPECT_EQ(editor.graph.dag.node_weight(adder)->preview_toggled_at, now);
    move_to({0.0f, 8.0f});
    // With nothing hovered, the call leaves every flag as it was.
    editor.create_fixed_preview(now);
    EXPECT_FALSE(editor.graph.dag.node_weight(adder)->preview_open);
}

TEST_F(Session, TextsFadeOutAfterClearing) {
    // shown_at is stored as the time since the editor was created, so kT0 + 2s gives 2s.
    editor.add_text({1.0f, 2.0f}, "Drag a node", kT0 + 2s);
    ASSERT_EQ(editor.texts.size(), 1u);
    EXPECT_EQ(editor.texts[0].shown_at, 2s);
    EXPECT_FALSE(editor.texts[0].fade_from);
    // Clearing does not remove a text. It starts a fade from 5s.
    editor.clear_texts(kT0 + 5s);
    ASSERT_EQ(editor.texts.size(), 1u);
    EXPECT_EQ(editor.texts[0].fade_from, std::optional<EditorDuration>(5s));
    // The text survives 800 ms into its fade and is gone at 801 ms.
    editor.clear_texts(kT0 + 5s + 800ms);
    EXPECT_EQ(editor.texts.size(), 1u);
    editor.clear_texts(kT0 + 5s + 801ms);
    EXPECT_TRUE(editor.texts.empty());
}

TEST_F(Session, PreviewRebuildKeepsTheOldShaderOnFailure) {
    link(x, adder, 0);
    // A successful rebuild raises the version counter from 0 to 1.
    ASSERT_TRUE(editor.rebuild_preview_shader(validator));
    EXPECT_EQ(editor.preview_shader->version, (ShaderVersion{kT0, 1}));
    auto kept = editor.preview_shader;

    validator.accept = false;
    editor.graph.remove_link(editor.graph.input_link(adder, 0)->first);
    // The failure message goes to stdout, so it is captured and compared.
    testing::internal::CaptureStdout();
    auto failed = editor.rebuild_preview_shader(validator);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(failed);
    EXPECT_EQ(printed, "Could not compile preview shader: 1:1: expected a declaration\n");
    // The failed rebuild keeps the earlier preview object, and the toast reports the failure.
    EXPECT_EQ(editor.preview_shader, kept);
    EXPECT_EQ(toast(editor), "Could not compile the preview shader at this node.");
}

TEST_F(Session, ActionsArriveAsNodeEditorActions) {
    namespace a = nodes::node_editor_action;
    // apply forwards each action to the matching editor call and returns that call's change, if
    // there is one.
    EXPECT_TRUE(apply(editor, a::MoveMouse{pointer_over({0.0f, 0.0f}), true}, now));
    EXPECT_TRUE(std::holds_alternative<grab::HoverNode>(editor.grab));
    EXPECT_EQ(apply(editor, a::Grab{}, now), std::optional<EditorChange>{change::Grabbed{}});
    EXPECT_EQ(apply(editor, a::ReleaseGrab{}, now), std::optional<EditorChange>{change::NoChange{}});
    // The pointer is still over the adder after the release, so Delete removes it.
    EXPECT_EQ(apply(editor, a::Delete{}, now), std::optional<EditorChange>{change::NodeRemoved{}});

    // A blocked action changes nothing and only raises the tutorial toast.
    EXPECT_EQ(apply(editor, a::BlockedAction{}, now), std::nullopt);
    EXPECT_EQ(toast(editor), "Hold on, this action is disabled during the tutorial!");
    apply(editor, a::AddAllowedNode{{ShaderFunction::Sin, NodesAllowed::finite(2)}}, now);
    EXPECT_EQ(editor.allowed_nodes.at(ShaderFunction::Sin), NodesAllowed::finite(2));
    // Adding an allowance for a kind that already has one replaces it.
    apply(editor, a::AddAllowedNode{{ShaderFunction::Add, NodesAllowed::infinite()}}, now);
    EXPECT_EQ(editor.allowed_nodes.at(ShaderFunction::Add), NodesAllowed::infinite());
    apply(editor, a::SetBlurEnabled{true}, now);
    apply(editor, a::SetConnectorPulse{true}, now);
    EXPECT_TRUE(editor.blur);
    EXPECT_TRUE(editor.connector_pulse);
    apply(editor, a::Resize{{0, 0, 2560, 1440}}, now);
    EXPECT_EQ(editor.view.bounds, (ViewBounds{0, 0, 2560, 1440}));
    float zoom = editor.view.free_placement()->zoom;
    // One line up raises the zoom by 0.5.
    apply(editor, a::Scroll{{nodes::ScrollDelta::Unit::Lines, {0.0f, -1.0f}}}, now);
    EXPECT_FLOAT_EQ(editor.view.free_placement()->zoom, zoom + 0.5f);
    apply(editor, a::AddText{{1.0f, 1.0f}, "hello"}, now);
    EXPECT_EQ(editor.texts.size(), 1u);
    apply(editor, a::StartPanZoomLerp{{-1.5f, 0.0f}, 4.5f, false}, now);
    EXPECT_TRUE(editor.view.target);
}

TEST(EditorReactionTable, EachChangeGetsItsReaction) {
    using K = EditorSignal::Kind;
    struct Case {
        EditorChange change;
        EditorReaction reaction;
    };
    // Linking, unlinking and removing a node all share this reaction, which recompiles the level
    // and signals a structural change.
    const EditorReaction structural{true, false, LevelUpdate::Recompile, EditorSignal{K::StructuralChange},
                                    true};
    const Case cases[] = {
        {change::Grabbed{}, {false, true, LevelUpdate::None, std::nullopt, true}},
        {change::NodeAdded{ShaderFunction::Sin, false},
         {true, false, LevelUpdate::RefreshInspector, EditorSignal{K::NodeCreated, ShaderFunction::Sin},
          true}},
        {change::LiteralEdited{},
         {false, false, LevelUpdate::RefreshInspector, EditorSignal{K::LiteralChanged}, true}},
        {change::Linked{}, structural},
        {change::NodeRemoved{}, structural},
        {change::Unlinked{}, structural},
        {change::NodeMoved{}, {}},
        {change::SelectionMoved{}, {}},
        {change::NoChange{}, {}},
        {change::Refused{EditorError::NonexistentSocket, false}, {}},
    };
    // Moves, NoChange and a refusal with no pulled link all map to the default, empty reaction.
    for (const Case& c : cases)
        EXPECT_EQ(editor_reaction(c.change), c.reaction) << c.change.index();
}

}  // namespace
}  // namespace gf::nodes
