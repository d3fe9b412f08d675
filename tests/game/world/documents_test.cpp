// The embedded world and dialogue documents: they load, and they hold exactly the levels, graphs,
// allowances, scripts and dialogues the game is built around.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world/dialogue.h"
#include "game/world/documents.h"
#include "game/world/level.h"

namespace {

using gf::Vec2;
using gf::nodes::ShaderFunction;
namespace world = gf::world;

// One prefilled node of a level's starting graph: its function, editor position and the literal of
// each input in order. The test requires values to have exactly input_count(function) entries, so
// Output carries one value, Step two and the input kinds none.
struct ExpectedNode {
    ShaderFunction function;
    Vec2 position;
    std::vector<float> values;
};
// One edge of the starting graph, by node index. The socket is compared with the edge weight's
// output_socket and must be below the input count of the target's function. For example, {1, 2, 1,
// true} feeds node 1 into input 1 of the Step at node 2.
struct ExpectedLink {
    std::uint32_t source;
    std::uint32_t target;
    std::uint64_t socket;
    bool locked;
};
// Everything the test checks for one level. finite_allowances is compared with a map rebuilt from
// allowed_nodes, so every allowance must be Finite. An empty unlocks_dialogue also matches a level
// whose option is absent.
struct ExpectedLevel {
    std::string name;
    std::string short_name;
    Vec2 start;
    Vec2 position;
    std::vector<Vec2> goals;
    std::map<ShaderFunction, std::uint32_t> finite_allowances;
    std::vector<std::string> unlocks_dialogue;
    std::size_t tutorial_steps;
    std::vector<ExpectedNode> nodes;
    std::vector<ExpectedLink> links;  // in stored edge order
};

using F = ShaderFunction;
// Indexed by the level's node index in the world graph, so the order must follow the stored node
// order. Entry 4, "valley crossing", is the branch point with connections to 6 and 5. Node 0 of
// every graph is Output, because the test requires prefilled->output to be 0. In "a gentle slope"
// the last link {1, 4, 1, false} is the only unlocked edge.
const std::vector<ExpectedLevel> kLevels = {
    {"the world of Pixels",
     "floor",
     {0.2f, 0.8f},
     {0.0f, 8.0f},
     {{0.8f, 0.4f}},
     {},
     {"whereislilith"},
     22,
     {{F::Output, {3.0f, 0.0f}, {0.0f}},
      {F::InputY, {-3.0f, 0.0f}, {}},
      {F::Step, {0.0f, 0.0f}, {0.55f, 0.0f}}},
     {{1, 2, 1, true}, {2, 0, 0, true}}},
    {"connections",
     "yinput",
     {0.2f, 0.9f},
     {-0.5f, 6.0f},
     {{0.8f, 0.6f}, {0.5f, 0.6f}, {0.2f, 0.6f}},
     {},
     {},
     39,
     {{F::Output, {3.0f, -0.5f}, {0.0f}},
      {F::InputY, {-3.0f, 1.5f}, {}},
      {F::Step, {0.0f, -0.5f}, {0.5f, 0.5f}}},
     {{2, 0, 0, true}}},
    {"x and y",
     "xinput",
     {0.2f, 0.9f},
     {1.0f, 4.0f},
     {{0.8f, 0.8f}, {0.5f, 0.5f}, {0.2f, 0.2f}},
     {},
     {},
     7,
     {{F::Output, {3.0f, 0.0f}, {0.0f}},
      {F::InputY, {-3.0f, -2.0f}, {}},
      {F::InputX, {-3.0f, 2.0f}, {}},
      {F::Step, {0.0f, 0.0f}, {0.0f, 0.55f}}},
     {{3, 0, 0, true}}},
    {"a longer chain",
     "add",
     {0.2f, 0.9f},
     {0.5f, 2.0f},
     {{0.2f, 0.7f}, {0.5f, 0.4f}, {0.8f, 0.1f}},
     {{F::Add, 1}},
     {},
     10,
     {{F::Output, {4.5f, 0.0f}, {0.0f}},
      {F::InputY, {-4.5f, -2.0f}, {}},
      {F::InputX, {-4.5f, 2.0f}, {}},
      {F::Step, {1.5f, 0.0f}, {0.55f, 0.0f}}},
     {{3, 0, 0, true}}},
    {"valley crossing",
     "boolean_or",
     {0.1f, 0.9f},
     {0.3f, 0.0f},
     {{0.2f, 0.6f}, {0.5f, 0.5f}, {0.8f, 0.8f}},
     {{F::Add, 1}},
     {},
     6,
     {{F::Output, {9.0f, 0.0f}, {0.0f}},
      {F::InputX, {-3.0f, 2.0f}, {}},
      {F::InputY, {-3.0f, -2.0f}, {}},
      {F::Step, {3.0f, 1.5f}, {0.0f, 0.0f}},
      {F::Add, {0.0f, -1.5f}, {0.0f, 0.0f}},
      {F::Step, {3.0f, -1.5f}, {0.5f, 0.0f}}},
     {{1, 3, 0, true}, {2, 3, 1, true}, {1, 4, 0, true}, {2, 4, 1, true}, {4, 5, 1, true}}},
    {"an empty space",
     "test_1",
     {0.1f, 0.9f},
     {-1.0f, -2.0f},
     {{0.2f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f}},
     {{F::Add, 1}, {F::Step, 2}},
     {},
     10,
     {{F::Output, {4.5f, 0.0f}, {0.0f}}, {F::InputX, {-4.5f, 2.0f}, {}}, {F::InputY, {-4.5f, -2.0f}, {}}},
     {}},
    {"a gentle slope",
     "multiply",
     {0.1f, 0.9f},
     {2.5f, -2.5f},
     {{0.2f, 0.5f}, {0.5f, 0.6f}, {0.8f, 0.7f}},
     {{F::Multiply, 1}},
     {},
     12,
     {{F::Output, {6.0f, 0.0f}, {0.0f}},
      {F::InputX, {-6.0f, 2.0f}, {}},
      {F::InputY, {-6.0f, -2.0f}, {}},
      {F::Step, {3.0f, 0.0f}, {0.0f, 0.0f}},
      {F::Add, {0.0f, 1.0f}, {0.4f, 0.0f}}},
     {{3, 0, 0, true}, {4, 3, 0, true}, {2, 3, 1, true}, {1, 4, 1, false}}},
};

// The function-local static parses the embedded world once per test binary, and every test shares
// that instance. A load failure is reported through ADD_FAILURE with the error's display text.
const world::World& loaded_world() {
    static const auto world = world::load_world();
    if (!world)
        ADD_FAILURE() << world.error().display();
    return *world;
}

// Same single shared load as loaded_world, for the dialogue store.
const world::DialogueStore& loaded_dialogue() {
    static const auto store = world::load_dialogue_store();
    if (!store)
        ADD_FAILURE() << store.error().display();
    return *store;
}

TEST(WorldDocument, HoldsTheSevenLevelsAsDesigned) {
    const world::World& w = loaded_world();
    // node_bound equal to node_count means the level graph has no vacant slots, so the indices 0
    // to 6 used below all address real levels.
    ASSERT_EQ(w.levels.node_bound(), 7u);
    ASSERT_EQ(w.levels.node_count(), 7u);
    EXPECT_EQ(w.starting_level, 0u);
    ASSERT_TRUE(w.levels.contains_node(w.starting_level));

    // The connections, in stored order: level 4 is the only branch point.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> connections = {{0, 1}, {1, 2}, {2, 3},
                                                                              {3, 4}, {4, 6}, {4, 5}};
    // The edge count must match exactly, and the loop compares each edge index in stored order. A
    // reordered document therefore fails even if it has the same connections.
    ASSERT_EQ(w.levels.edge_bound(), connections.size());
    for (std::uint32_t e = 0; e < connections.size(); ++e) {
        auto ends = w.levels.edge_endpoints(e);
        ASSERT_TRUE(ends);
        EXPECT_EQ(std::pair(ends->source, ends->target), connections[e]) << "connection " << e;
    }

    const world::DialogueStore& dialogue = loaded_dialogue();
    // kLevels has seven entries, which matches the node bound asserted above, so node_weight(i) is
    // never asked for a missing node.
    for (std::uint32_t i = 0; i < kLevels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const ExpectedLevel& expected = kLevels[i];
        const world::Level& level = *w.levels.node_weight(i);
        EXPECT_EQ(level.name, expected.name);
        EXPECT_EQ(level.short_name, expected.short_name);
        EXPECT_EQ(level.start, expected.start);
        EXPECT_EQ(level.position, expected.position);
        // No level in the document sets a character size.
        EXPECT_FALSE(level.character_size.has_value());
        ASSERT_EQ(level.goals.size(), expected.goals.size());
        for (std::size_t g = 0; g < level.goals.size(); ++g) {
            EXPECT_EQ(level.goals[g].position, expected.goals[g]);
            // Every goal has radius 0.04 and starts with no collection time.
            EXPECT_EQ(level.goals[g].radius, 0.04f);
            EXPECT_FALSE(level.goals[g].collected_at.has_value());
        }
        // The allowances are rebuilt as a plain function-to-count map. Any Infinite allowance
        // fails the Kind check on the next line. For "an empty space" the map is {Add: 1, Step:
        // 2}.
        std::map<ShaderFunction, std::uint32_t> allowances;
        for (const auto& [kind, allowed] : level.allowed_nodes) {
            EXPECT_EQ(allowed.kind, gf::nodes::NodesAllowed::Kind::Finite);
            allowances[kind] = allowed.count;
        }
        EXPECT_EQ(allowances, expected.finite_allowances);
        // value_or makes an absent list and an empty list compare the same here.
        EXPECT_EQ(level.unlocks_dialogue.value_or(std::vector<std::string>{}), expected.unlocks_dialogue);
        // This ties the two documents together: every dialogue a level unlocks must exist in the
        // store. Level 0 unlocks "whereislilith".
        for (const std::string& id : level.unlocks_dialogue.value_or(std::vector<std::string>{})) {
            EXPECT_TRUE(dialogue.store.contains(id)) << id;
        }
        // The record allows the tutorial to be absent, but every level in this document must have
        // one.
        ASSERT_TRUE(level.tutorial.has_value());
        EXPECT_EQ(level.tutorial->size(), expected.tutorial_steps);

        // Every level must use the Prefilled variant, not one of the bare variants such as Xy.
        const auto* prefilled = std::get_if<world::starting_graph::Prefilled>(&level.starting_graph);
        ASSERT_NE(prefilled, nullptr);
        const auto& graph = prefilled->graph;
        EXPECT_EQ(prefilled->output, 0u);
        ASSERT_EQ(graph.node_bound(), expected.nodes.size());
        EXPECT_EQ(graph.node_weight(prefilled->output)->function, ShaderFunction::Output);
        for (std::uint32_t n = 0; n < expected.nodes.size(); ++n) {
            const world::StartingNode* node = graph.node_weight(n);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->function, expected.nodes[n].function) << "node " << n;
            EXPECT_EQ(node->position, expected.nodes[n].position) << "node " << n;
            // One initial value per input of the kind, none of them locked.
            ASSERT_EQ(node->initial_field_values.size(), gf::nodes::input_count(node->function))
                << "node " << n;
            std::vector<float> values;
            for (const world::StartingField& f : node->initial_field_values) {
                values.push_back(f.value);
                // No field is locked, even though the edges are mostly locked.
                EXPECT_FALSE(f.locked);
            }
            EXPECT_EQ(values, expected.nodes[n].values) << "node " << n;
        }
        ASSERT_EQ(graph.edge_bound(), expected.links.size());
        for (std::uint32_t e = 0; e < expected.links.size(); ++e) {
            auto ends = graph.edge_endpoints(e);
            ASSERT_TRUE(ends);
            const ExpectedLink& link = expected.links[e];
            EXPECT_EQ(ends->source, link.source) << "link " << e;
            EXPECT_EQ(ends->target, link.target) << "link " << e;
            EXPECT_EQ(graph.edge_weight(e)->output_socket, link.socket) << "link " << e;
            EXPECT_EQ(graph.edge_weight(e)->locked, link.locked) << "link " << e;
            // This catches a link that points at a socket the target node does not have. For
            // example, the link {2, 3, 1} addresses the second of Step's two inputs.
            EXPECT_LT(link.socket, gf::nodes::input_count(graph.node_weight(link.target)->function));
        }
    }
}

TEST(WorldDocument, TutorialScriptsUseTheGameVocabulary) {
    const world::World& w = loaded_world();
    // The counts are keyed by the variant index of each action. The trailing comments below say
    // which alternative each index is. Each event has exactly one action, so the counts sum to
    // 106, which equals the sum of the tutorial_steps column: 22 + 39 + 7 + 10 + 6 + 10 + 12.
    std::map<std::size_t, int> actions;
    int with_arrow_elsewhere = 0;
    std::vector<std::string> fixed_texts;
    for (std::uint32_t i = 0; i < w.levels.node_bound(); ++i) {
        // The tutorial option is dereferenced directly, which relies on every level having one, as
        // the previous test asserts.
        for (const world::TutorialEvent& event : *w.levels.node_weight(i)->tutorial) {
            ++actions[event.action.index()];
            if (const auto* arrow = std::get_if<world::tutorial_action::WaitWithArrow>(&event.action)) {
                // The bool adds 0 or 1, so this counts arrows anchored anywhere other than the
                // editor's bottom centre. Expecting 0 means all four arrows use that anchor.
                with_arrow_elsewhere += arrow->anchor != world::TextBaseline::EditorBottomCentre;
            }
            if (const auto* text = std::get_if<world::tutorial_action::AddText>(&event.action)) {
                // Only texts starting with "click" are collected, in level order and then step
                // order. The CHARACTER_NAME placeholder appears literally, so it is not
                // substituted at load time.
                if (text->content.starts_with("click"))
                    fixed_texts.push_back(text->content);
            }
        }
    }
    EXPECT_EQ(actions[3], 33);  // AddText
    EXPECT_EQ(actions[0], 29);  // Send
    EXPECT_EQ(actions[4], 24);  // ClearText
    EXPECT_EQ(actions[1], 14);  // WaitFor
    EXPECT_EQ(actions[2], 4);   // WaitWithArrow
    EXPECT_EQ(actions[5], 2);   // SetConnectorPulse
    EXPECT_EQ(actions[6], 0);   // AddDialogueMessage comes as a game message instead
    EXPECT_EQ(with_arrow_elsewhere, 0);
    EXPECT_EQ(fixed_texts, (std::vector<std::string>{"click 'start' to let CHARACTER_NAME explore!",
                                                     "click 'stop' when you want to end the simulation!",
                                                     "click and drag to place it..."}));

    // Level 0's first three steps and level 3's wait, in detail.
    const auto& floor = *w.levels.node_weight(0)->tutorial;
    // The records test shows that a delay written as 1600 reads as 1 second plus 600'000'000
    // nanoseconds.
    EXPECT_EQ(floor[1].delay_since_previous, (gf::Duration{1, 600'000'000}));
    // std::get throws if step 2 is not an AddText, so a changed step order fails the test instead
    // of reading the wrong fields.
    const auto& second = std::get<world::tutorial_action::AddText>(floor[2].action);
    EXPECT_EQ(second.position, (Vec2{-512.0f, -440.0f}));
    EXPECT_EQ(second.baseline, world::TextBaseline::SceneBottomRight);
    EXPECT_EQ(second.colour, world::TextColour::Black);
    EXPECT_TRUE(second.background);
    const auto& add = *w.levels.node_weight(3)->tutorial;
    // Step 3 of level 3 waits until an Add node has been created.
    const auto& check = std::get<world::tutorial_action::WaitFor>(add[3].action).check;
    EXPECT_EQ(std::get<world::tutorial_check::NodeCreated>(check).function, ShaderFunction::Add);
    const auto& message = std::get<world::tutorial_action::Send>(add[6].action).message;
    EXPECT_EQ(std::get<world::game_message::AddDialogueMessage>(message).message.author,
              world::DialogueCharacter::Rodedad);
    // Step 12 of level 1 sends a node-editor action that pans to (-1.5, 0), zooms to 4.5 and then
    // locks the view. The lookup goes through three nested variants: Send, then NodeAction, then
    // StartPanZoomLerp.
    const auto& connections = *w.levels.node_weight(1)->tutorial;
    const auto& lerp = std::get<gf::nodes::node_editor_action::StartPanZoomLerp>(
        std::get<world::game_message::NodeAction>(
            std::get<world::tutorial_action::Send>(connections[12].action).message)
            .action);
    EXPECT_EQ(lerp.pan, (Vec2{-1.5f, 0.0f}));
    EXPECT_EQ(lerp.zoom, 4.5f);
    EXPECT_TRUE(lerp.lock_after);
}

TEST(DialogueDocument, HoldsTheTwoConversations) {
    const world::DialogueStore& store = loaded_dialogue();
    using world::DialogueCharacter;
    constexpr auto S = DialogueCharacter::Rodedad;
    constexpr auto P = DialogueCharacter::Player;
    // speakers and lengths are parallel, with one entry per message. The lengths are byte counts
    // from std::string::size. named_line is the only message index whose content contains
    // CHARACTER_NAME.
    struct Expected {
        std::string id;
        std::uint32_t priority;
        std::vector<DialogueCharacter> speakers;
        std::vector<std::size_t> lengths;
        std::size_t named_line;
    };
    // "start" has 13 messages, and only message 11 contains the placeholder. "whereislilith" has
    // 10 messages, and only message 8 does.
    const Expected expected[] = {
        {"start",
         1000,
         {S, S, P, S, S, P, P, S, S, S, P, P, P},
         {21, 29, 38, 12, 14, 37, 50, 8, 51, 33, 21, 44, 33},
         11},
        {"whereislilith", 900, {S, P, P, S, S, P, P, P, P, S}, {28, 18, 8, 3, 41, 59, 23, 67, 42, 18}, 8},
    };
    // The store holds exactly these two dialogues and no others.
    ASSERT_EQ(store.store.size(), 2u);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(store.store.contains(e.id));
        const world::Dialogue& dialogue = store.store.at(e.id);
        EXPECT_EQ(dialogue.priority, e.priority);
        ASSERT_EQ(dialogue.messages.size(), e.speakers.size());
        for (std::size_t m = 0; m < dialogue.messages.size(); ++m) {
            EXPECT_EQ(dialogue.messages[m].author, e.speakers[m]) << "line " << m;
            // On a length mismatch the failure prints the message text itself.
            EXPECT_EQ(dialogue.messages[m].content.size(), e.lengths[m]) << dialogue.messages[m].content;
            // The check runs both ways: the named line must contain the placeholder, and every
            // other line must not.
            EXPECT_EQ(dialogue.messages[m].content.find("CHARACTER_NAME") != std::string::npos,
                      m == e.named_line)
                << "line " << m;
        }
    }
    // The load task queues nothing yet and keeps every dialogue ready to be queued.
    EXPECT_EQ(store.unqueued.size(), store.store.size());
    // Each queued-ready entry must equal its stored dialogue, not just share its id.
    for (const auto& [id, dialogue] : store.store)
        EXPECT_EQ(store.unqueued.at(id), dialogue);
    EXPECT_TRUE(store.pending.empty());
    EXPECT_TRUE(store.taken.empty());
    // Parsing the document on its own leaves unqueued empty, so filling it is the work of
    // load_dialogue_store, not of from_notation.
    auto alone = world::DialogueStore::from_notation(gf::world::dialogue_document());
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->unqueued.empty());
}

TEST(Documents, LoadMessagesCarryTheDisplayText) {
    // world_loaded_message turns a load result into a message. On failure it keeps the error's
    // display text as a string. With this IoError the display is the bare message "1:1: Expected
    // comma".
    auto loaded = world::world_loaded_message(world::load_world());
    EXPECT_TRUE(loaded.world.has_value());
    auto failed = world::world_loaded_message(
        gf::Err(world::IoError{world::IoErrorKind::Other, "1:1: Expected comma"}));
    ASSERT_FALSE(failed.world.has_value());
    EXPECT_EQ(failed.world.error(), "1:1: Expected comma");
    auto dialogue = world::dialogue_loaded_message(world::load_dialogue_store());
    EXPECT_TRUE(dialogue.store.has_value());
}

}  // namespace
