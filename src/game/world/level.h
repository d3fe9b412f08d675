// The level world: seven levels joined by connections, and the level a new game begins on. Each level
// says where the character starts, which goals it must touch, which graph the editor opens with,
// which node kinds the player may add, its tutorial, its place on the level-select map and which
// dialogues solving it makes available. Read once at start-up from the embedded world document and
// never changed afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/vec2.h"
#include "game/world/io_error.h"
#include "game/world/stored_graph.h"
#include "game/world/tutorial.h"
#include "nodes/graph/elements.h"
#include "nodes/starting_graph.h"
#include "notation/notation.h"
#include "platform/dag/dag.h"

namespace gf::world {

struct Goal {
    Vec2 position;  // scene units, 0 to 1
    float radius = 0;
    // Run time at which the walker touched the goal; never stored.
    std::optional<Duration> collected_at;
};

// A level's starting graph is the editor's own type; the world only reads it.
using nodes::StartingField;
using nodes::StartingGraph;
using nodes::StartingLink;
using nodes::StartingNode;
namespace starting_graph = nodes::starting_graph;

struct Level {
    std::string name;
    std::string short_name;  // the key of every progress record
    Vec2 start;
    std::optional<float> character_size;  // absent: the default size
    std::vector<Goal> goals;
    StartingGraph starting_graph;
    std::map<nodes::ShaderFunction, nodes::NodesAllowed> allowed_nodes;
    std::optional<std::vector<TutorialEvent>> tutorial;
    Vec2 position;  // on the level-select map
    std::optional<std::vector<std::string>> unlocks_dialogue;

    // A member-wise deep copy.
    Level clone() const { return *this; }
};

struct LevelConnection {};

struct World {
    dag::Dag<Level, LevelConnection> levels;
    std::uint32_t starting_level = 0;

    static Result<World, notation::NotationError> from_notation(std::string_view text);
};

// The most levels a world may hold: the level select keeps one preview and one machine per level in
// buffers of this size.
inline constexpr std::uint32_t kMaxLevels = 256;

// A world the game can show, or the reason it cannot: more than kMaxLevels levels.
Result<World, IoError> checked_world(World world);

// The start-up task: the embedded world document read and checked.
Result<World, IoError> load_world();

// What the title screen gets: the world, or the reading error's display text.
struct WorldLoaded {
    Result<World, std::string> world;
};
WorldLoaded world_loaded_message(Result<World, IoError> result);

// The level world's graph is plain: no vacant node or link slots.
template <>
struct GraphSlots<Level> {
    static constexpr bool index_stable = false;
};

}  // namespace gf::world

namespace gf::notation {

template <>
struct Description<world::Goal> {
    static constexpr std::string_view name = "Goal";
    static constexpr auto fields = std::tuple{field("position", &world::Goal::position),
                                              field("radius", &world::Goal::radius, Presence::Required)};
};

template <>
struct Description<world::StartingField> {
    static constexpr std::string_view name = "StartingField";
    static constexpr auto fields = std::tuple{field("value", &world::StartingField::value),
                                              field("locked", &world::StartingField::locked)};
};

template <>
struct Description<world::StartingNode> {
    using T = world::StartingNode;
    static constexpr std::string_view name = "StartingNode";
    static constexpr auto fields =
        std::tuple{field("function", &T::function), field("position", &T::position),
                   bounded_field("initial_field_values", &T::initial_field_values, nodes::kMaxFields)};
};

template <>
struct Description<world::StartingLink> {
    static constexpr std::string_view name = "StartingLink";
    static constexpr auto fields = std::tuple{field("output_socket", &world::StartingLink::output_socket),
                                              field("locked", &world::StartingLink::locked)};
};

template <>
struct Description<world::starting_graph::Prefilled> {
    static constexpr std::string_view name = "Prefilled";
    static constexpr auto fields = std::tuple{field("graph", &world::starting_graph::Prefilled::graph),
                                              field("output", &world::starting_graph::Prefilled::output)};
};

template <>
struct Description<world::StartingGraph> {
    static constexpr std::string_view name = "StartingGraph";
    static constexpr auto variants = std::tuple{
        unit_variant<world::starting_graph::Xy>("Xy"), unit_variant<world::starting_graph::Xyt>("Xyt"),
        record_variant<world::starting_graph::Prefilled>("Prefilled")};
};

template <>
struct Description<world::Level> {
    using T = world::Level;
    static constexpr std::string_view name = "Level";
    static constexpr auto fields = std::tuple{
        field("name", &T::name),
        field("short_name", &T::short_name),
        field("start", &T::start),
        field("character_size", &T::character_size),
        field("goals", &T::goals),
        field("starting_graph", &T::starting_graph),
        field("allowed_nodes", &T::allowed_nodes),
        field("tutorial", &T::tutorial),
        field("position", &T::position),
        field("unlocks_dialogue", &T::unlocks_dialogue),
    };
};

template <>
struct Description<world::LevelConnection> {
    static constexpr std::string_view name = "LevelConnection";
    static constexpr auto fields = std::tuple{};
};

template <>
struct Description<world::World> {
    static constexpr std::string_view name = "World";
    static constexpr auto fields = std::tuple{field("levels", &world::World::levels),
                                              field("starting_level", &world::World::starting_level)};
};

}  // namespace gf::notation
