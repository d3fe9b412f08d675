// Reading the world, tutorial and dialogue records: the rules every record follows, shown on the
// records where the game's documents rely on them.
#include <string>

#include <gtest/gtest.h>

#include "game/world/dialogue.h"
#include "game/world/level.h"

namespace {

namespace world = gf::world;
using gf::notation::from_text;

// Reduces a parse to the error's message field, not display(). The expected strings below are
// therefore compared without any prefix display() may add. A success returns a marker string that
// matches none of them.
template <typename T>
std::string message_of(std::string_view text) {
    auto result = from_text<T>(text);
    return result ? std::string("(read without error)") : result.error().message;
}

// A level with the given keys after its required ones.
std::string level_text(std::string_view extra = "", std::string_view graph = "Xy") {
    // Builds a Level text holding every required key. extra is appended after position, so it must
    // begin with a comma. graph is the StartingGraph value, by default the Xy variant.
    return "(name: \"n\", short_name: \"s\", start: (0.1, 0.2), goals: [], starting_graph: " +
           std::string(graph) + ", allowed_nodes: {}, position: (1, 2)" + std::string(extra) + ")";
}

// Wraps a level-graph body into a World record whose starting level is 0.
std::string world_text(std::string_view graph_body) {
    return "(starting_level: 0, levels: (" + std::string(graph_body) + "))";
}

TEST(LevelRecord, OptionalFieldsMayBeAbsent) {
    auto level = from_text<world::Level>(level_text());
    ASSERT_TRUE(level) << level.error().display();
    EXPECT_FALSE(level->character_size);
    EXPECT_FALSE(level->tutorial);
    EXPECT_FALSE(level->unlocks_dialogue);
    EXPECT_TRUE(std::holds_alternative<world::starting_graph::Xy>(level->starting_graph));
    auto none =
        from_text<world::Level>(level_text(", character_size: None, unlocks_dialogue: Some([\"a\"])"));
    ASSERT_TRUE(none) << none.error().display();
    EXPECT_FALSE(none->character_size);
    EXPECT_EQ(none->unlocks_dialogue, (std::vector<std::string>{"a"}));

    // An optional field given a bare value is refused. The value must be written as None or
    // Some(...), as in the text above.
    EXPECT_EQ(message_of<world::Level>(level_text(", tutorial: []")), "Expected option");
    EXPECT_EQ(message_of<world::Level>(level_text(", character_size: 0.5")), "Expected option");
    // The implicit_some attribute at the start of the text lets a bare 0.5 fill the optional
    // field.
    auto implicit =
        from_text<world::Level>("#![enable(implicit_some)]\n" + level_text(", character_size: 0.5"));
    ASSERT_TRUE(implicit) << implicit.error().display();
    EXPECT_EQ(implicit->character_size, 0.5f);

    EXPECT_EQ(message_of<world::Level>("(short_name: \"s\", start: (0, 0), goals: [], starting_graph: Xy, "
                                       "allowed_nodes: {})"),
              "Unexpected missing field named `name` in `Level`");
    // A repeated key in a record is an error, whereas a repeated map key is not (see the
    // allowances and store tests).
    EXPECT_EQ(message_of<world::Goal>("(position: (0.5, 0.5), radius: 0.1, radius: 0.2)"),
              "Unexpected duplicate field named `radius` in `Goal`");
}

TEST(LevelRecord, AllowancesAndKinds) {
    std::string text = level_text("", "Xyt");
    // This replaces the first "{}" in the text, which is the allowed_nodes value because
    // level_text has no earlier braces. The map repeats Add, and the later Finite(3) replaces
    // Finite(1), leaving two entries.
    text.replace(text.find("{}"), 2, "{Add: Finite(1), Step: Infinite, Add: Finite(3)}");
    auto level = from_text<world::Level>(text);
    ASSERT_TRUE(level) << level.error().display();
    ASSERT_EQ(level->allowed_nodes.size(), 2u);
    EXPECT_EQ(level->allowed_nodes.at(gf::nodes::ShaderFunction::Add), gf::nodes::NodesAllowed::finite(3));
    EXPECT_EQ(level->allowed_nodes.at(gf::nodes::ShaderFunction::Step), gf::nodes::NodesAllowed::infinite());
    // Variant names are case-sensitive. The error lists every ShaderFunction variant in its
    // declared order.
    EXPECT_EQ(message_of<gf::nodes::ShaderFunction>("add"),
              "No variant named `add` in `ShaderFunction`, expected one of `Add`, `Multiply`, `Divide`, "
              "`Subtract`, "
              "`Step`, `Modulo`, `Abs`, `Sqrt`, `Sin`, `Atan2`, `InputX`, `InputY`, `InputT`, `Output`, "
              "`LineStep`, "
              "`Cube`");
}

TEST(StartingGraph, PrefilledNodesSkipUnknownKeysAndHoldAtMostFourValues) {
    auto node = from_text<world::StartingNode>(
        "(function: Step, position: (0, 0), locked: true, initial_field_values: [(value: 0.5, locked: "
        "true)])");
    ASSERT_TRUE(node) << node.error().display();
    ASSERT_EQ(node->initial_field_values.size(), 1u);
    EXPECT_TRUE(node->initial_field_values[0].locked);
    std::string values;
    // On pass count the list holds count entries, each ending in a comma. Zero to four entries
    // read, and five are refused. For example, count 4 gives four "(value: 1, locked: false),"
    // entries and is accepted.
    for (int count = 0; count <= 5; ++count) {
        auto text = "(function: LineStep, position: (0, 0), initial_field_values: [" + values + "])";
        EXPECT_EQ(from_text<world::StartingNode>(text).has_value(), count <= 4) << count;
        values += "(value: 1, locked: false),";
    }
    // node_holes [1] leaves slot 1 vacant, so InputX lands at index 2 and the node bound is 3. The
    // None edge leaves edge 0 vacant, and edge 1 runs from node 2 to the output. Unlike the
    // world's level graph, a starting graph may have holes.
    auto prefilled = from_text<world::StartingGraph>(
        "Prefilled(output: 0, graph: (nodes: [(function: Output, position: (0, 0), initial_field_values: []),"
        " (function: InputX, position: (0, 0), initial_field_values: [])], node_holes: [1],"
        " edge_property: directed, edges: [None, Some((2, 0, (output_socket: 0, locked: true)))]))");
    ASSERT_TRUE(prefilled) << prefilled.error().display();
    const auto& graph = std::get<world::starting_graph::Prefilled>(*prefilled).graph;
    EXPECT_EQ(graph.node_bound(), 3u);
    EXPECT_FALSE(graph.contains_node(1));
    EXPECT_FALSE(graph.contains_edge(0));
    EXPECT_TRUE(graph.edge_weight(1)->locked);
}

TEST(WorldRecord, TheLevelGraphMayHaveNoHolesNorCycles) {
    const std::string level = level_text();
    struct Case {
        std::string body;
        std::string error;
    };
    const Case cases[] = {
        {"nodes: [" + level + "], edge_property: directed, edges: []", ""},
        {"nodes: [" + level + "," + level +
             "], edge_property: directed, edges: [Some((0, 1, LevelConnection))]",
         ""},
        {"nodes: [" + level + "], node_holes: [1], edge_property: directed, edges: []",
         "Graph can not have holes in the node set, found non-empty node_holes"},
        {"nodes: [" + level + "], edge_property: directed, edges: [None]",
         "Graph can not have holes in the edge set, found None, expected edge"},
        {"nodes: [" + level + "," + level +
             "], edge_property: directed, edges: [Some((0, 1, ())), Some((1, 0, ()))]",
         "Expected an acyclic graph but found graph with cycles instead"},
        {"nodes: [" + level + "], edge_property: undirected, edges: []",
         "graph edge property mismatch, expected directed, found undirected"},
    };
    for (const Case& c : cases) {
        auto w = world::World::from_notation(world_text(c.body));
        // An empty error string marks a case that must load.
        if (c.error.empty()) {
            EXPECT_TRUE(w) << w.error().display();
        } else {
            ASSERT_FALSE(w) << c.body;
            EXPECT_EQ(w.error().message, c.error);
        }
    }
    std::string good = world_text("nodes: [" + level + "], edge_property: directed, edges: []");
    // Line and block comments may follow the document, but any other trailing token such as 7 is
    // refused.
    EXPECT_TRUE(world::World::from_notation(good + " // the end\n /* really */"));
    EXPECT_EQ(world::World::from_notation(good + " 7").error().message, "Non-whitespace trailing characters");
}

TEST(TutorialRecords, StepsAndMessages) {
    // The delay is an integer count of milliseconds: 1600 becomes 1 second plus 600'000'000
    // nanoseconds. Keys may come in any order, and 0 gives the default duration.
    auto event = from_text<world::TutorialEvent>("(delay_since_previous: 1600, action: ClearText)");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->delay_since_previous, (gf::Duration{1, 600'000'000}));
    EXPECT_EQ(
        from_text<world::TutorialEvent>("(action: ClearText, delay_since_previous: 0)")->delay_since_previous,
        gf::Duration{});

    auto hover =
        from_text<world::GameMessage>("SetMarkedPixelAndHover(is_fixed: true, hovered_button: Start)");
    ASSERT_TRUE(hover) << hover.error().display();
    const auto& marked = std::get<world::game_message::SetMarkedPixelAndHover>(*hover);
    EXPECT_FALSE(marked.uv);
    EXPECT_EQ(marked.hovered_button, gf::nodes::EditorButton::Start);
    EXPECT_EQ(
        message_of<world::GameMessage>("SetMarkedPixelAndHover(uv: Some((0.5, 0.5)), hovered_button: None)"),
        "Unexpected missing field named `is_fixed` in `SetMarkedPixelAndHover`");

    auto text = from_text<world::GameMessage>("NodeAction(AddText(content: \"hi\", position: (1, 2)))");
    ASSERT_TRUE(text) << text.error().display();
    const auto& action = std::get<world::game_message::NodeAction>(*text).action;
    EXPECT_EQ(std::get<gf::nodes::node_editor_action::AddText>(action).content, "hi");

    // AddAllowedNode takes one tuple, so it needs double parentheses. Single parentheses are
    // refused unless the unwrap_variant_newtypes attribute is enabled.
    auto allowed = from_text<world::GameMessage>("NodeAction(AddAllowedNode((Add, Finite(1))))");
    ASSERT_TRUE(allowed) << allowed.error().display();
    EXPECT_FALSE(from_text<world::GameMessage>("NodeAction(AddAllowedNode(Add, Finite(1)))"));
    EXPECT_TRUE(from_text<world::GameMessage>(
        "#![enable(unwrap_variant_newtypes)] NodeAction(AddAllowedNode(Add, Finite(1)))"));

    // Only the first 46 characters are compared, so the list of expected variants that follows is
    // not pinned here.
    EXPECT_EQ(message_of<world::GameMessage>("LevelSelectInput(StartPan)").substr(0, 46),
              "No variant named `LevelSelectInput` in `GameMe");
    EXPECT_EQ(message_of<gf::nodes::NodeEditorAction>("Scroll"),
              "No variant named `Scroll` in `NodeEditorAction`, expected one of `MoveMouse`, `Grab`, "
              "`CreateFixedPreview`, `ReleaseGrab`, `StartPan`, `EndPan`, `Delete`, `BlockedAction`, "
              "`StartPanZoomLerp`, `SetBlurEnabled`, `AddAllowedNode`, `SetConnectorPulse`, `AddText`");
    EXPECT_NE(message_of<gf::nodes::NodeEditorAction>("Resize").find("No variant named `Resize`"),
              std::string::npos);
    EXPECT_EQ(message_of<world::TutorialCheck>("NodeCreated()"),
              "Unexpected missing field named `function` in `NodeCreated`");
    EXPECT_EQ(message_of<gf::nodes::NodeEditorAction>("StartPanZoomLerp(pan: (0, 0), zoom: 2)"),
              "Unexpected missing field named `lock_after` in `StartPanZoomLerp`");
    // 4294967296 is 2^32, one more than the largest 32-bit unsigned value, and it is refused with
    // this message.
    EXPECT_EQ(message_of<world::GameMessage>("UpdateSceneResolution(4294967296)"),
              "Integer is out of bounds");
    // The tutorial's AddText requires background, whereas the node-editor AddText above reads with
    // content and position alone.
    EXPECT_EQ(message_of<world::TutorialAction>(
                  "AddText(content: \"x\", position: (0, 0), baseline: TopLeft, colour: White)"),
              "Unexpected missing field named `background` in `AddText`");
}

TEST(DialogueRecords, LinesDialoguesAndTheStore) {
    // The store repeats key "a", and the later entry wins. That leaves two dialogues, with "a" at
    // priority 7 and no messages.
    auto store = world::DialogueStore::from_notation(
        "(store: {\"a\": (priority: 3, messages: [(author: Player, content: \"hi\")]),"
        " \"b\": (messages: [], priority: 1), \"a\": (messages: [], priority: 7)})");
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ(store->store.size(), 2u);
    EXPECT_EQ(store->store.at("a").priority, 7u);
    EXPECT_TRUE(store->store.at("b").messages.empty());
    EXPECT_TRUE(store->unqueued.empty());
    EXPECT_EQ(message_of<world::DialogueMessage>("(author: Lilith, content: \"x\")"),
              "No variant named `Lilith` in `DialogueCharacter`, expected one of `Player`, `Rodedad`");
    EXPECT_EQ(message_of<world::Dialogue>("(messages: [])"),
              "Unexpected missing field named `priority` in `Dialogue`");
}

}  // namespace

namespace gf::world {
namespace {

// Exactly kMaxLevels levels pass checked_world and one more is refused. The expected message shows
// 257 levels against a limit of 256.
TEST(WorldLimits, AWorldWithMoreLevelsThanTheLevelSelectHoldsIsRefused) {
    World fits;
    for (std::uint32_t i = 0; i < kMaxLevels; ++i)
        fits.levels.add_node(Level{});
    EXPECT_TRUE(checked_world(std::move(fits)));

    World too_many;
    for (std::uint32_t i = 0; i < kMaxLevels + 1; ++i)
        too_many.levels.add_node(Level{});
    auto refused = checked_world(std::move(too_many));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "The world has 257 levels; the level select shows at most 256");
}

TEST(WorldLimits, TheEmbeddedWorldLoads) {
    EXPECT_TRUE(load_world());
}

}  // namespace
}  // namespace gf::world
