/*
 * Builds and updates the player's scene. It compiles the display shader behind the node prelude
 * and versions it, and it keeps the goals, bones and numeral timer, handing them out as a
 * ScenePrimitive each frame. It also colours goals by how long ago they were collected and formats
 * debug text for the scene's records.
 */
#include "scene/scene.h"

#include "nodes/shader_texts.h"

#include <algorithm>
#include <sstream>

namespace gf::scene {
namespace {

// The player's shader as the GPU sees it: the shader prelude in front of the display code, one text.
Result<WgslModule, std::string> compile_player_shader(gpu::WgslValidator& validator,
                                                      std::string_view display_wgsl) {
    // The prelude and the display code are checked as one text. A failed check returns the
    // validator's message, and no module is made.
    std::string source;
    const std::string_view prelude = nodes::shader_prelude();
    source.reserve(prelude.size() + display_wgsl.size());
    source.append(prelude);
    source.append(display_wgsl);
    auto checked = validator.validate(source);
    if (!checked)
        return Err(std::move(checked.error()));
    return WgslModule(std::move(source));
}

// Splits the count into whole seconds and a remainder before converting, so long runs keep
// sub-second precision in a float; a tick counts as one nanosecond. For example, 2,500,000,000
// ticks gives 2 + 0.5 = 2.5.
float seconds_f32(RunTime span) {
    return static_cast<float>(span.count() / 1'000'000'000) +
           static_cast<float>(span.count() % 1'000'000'000) / 1e9f;
}

}  // namespace

Result<Scene, std::string> Scene::create(gpu::WgslValidator& validator, std::string_view display_wgsl,
                                         std::vector<GoalInstance> goals, std::uint32_t resolution_x,
                                         std::uint32_t resolution_y, std::vector<shaders::Bone> bones,
                                         Instant now) {
    GF_TRY(module, compile_player_shader(validator, display_wgsl));
    Scene scene;
    scene.bones = std::move(bones);
    // The version starts at generation 0 with `now` as its id; `recompile` keeps the id and only
    // raises the generation.
    scene.frag_shader = {std::move(module), ShaderVersion{now, 0}};
    scene.goal_instances = std::move(goals);
    scene.resolution = {resolution_x, resolution_y};
    scene.visible_characters = 1;
    return scene;
}

Result<Ok, std::string> Scene::recompile(gpu::WgslValidator& validator, std::string_view display_wgsl) {
    // If the compile fails, the old module and version stay, so the last good shader keeps
    // drawing.
    GF_TRY(module, compile_player_shader(validator, display_wgsl));
    frag_shader.module = std::move(module);
    ++frag_shader.version.generation;
    return Ok{};
}

void Scene::update(std::span<const GoalInstance> goals, std::span<const shaders::Bone> character_bones,
                   std::optional<Instant> numerals_on, std::uint32_t characters) {
    goal_instances.assign(goals.begin(), goals.end());
    // The list grows to hold every visible character's bones; writing only over the seven it was created
    // with would drop (or overrun into) the others.
    const std::size_t needed =
        std::max(character_bones.size(), std::size_t{characters} * shaders::kBonesPerCharacter);
    // The list never shrinks here. Entries past the copied bones keep their earlier values, and
    // any the resize adds are value-initialised.
    if (bones.size() < needed)
        bones.resize(needed);
    std::copy(character_bones.begin(), character_bones.end(), bones.begin());
    numerals_since = numerals_on;
    visible_characters = characters;
}

ScenePrimitive Scene::primitive(Instant now) const {
    return {bones, frag_shader, goal_instances, numeral_size(numerals_since, now), visible_characters};
}

float numeral_size(std::optional<Instant> since, Instant now) {
    // No start, or a start later than `now`, gives 0; otherwise the size is the seconds since the
    // start, with no upper limit.
    if (!since || *since > now)
        return 0.0f;
    return seconds_f32(std::chrono::duration_cast<RunTime>(now - *since));
}

std::vector<GoalInstance> goal_instances(std::span<const world::Goal> goals, RunTime elapsed) {
    std::vector<GoalInstance> instances;
    instances.reserve(goals.size());
    for (const world::Goal& goal : goals) {
        GoalInstance instance{goal.position.x, goal.position.y, goal.radius, {1.0f, 0.0f, 0.0f}};
        if (goal.collected_at) {
            // Time since collection is clamped at zero, scaled by 5 and capped at 1, so the colour
            // change lasts 0.2 s.
            const RunTime since = std::max(elapsed - goal.collected_at->to_chrono(), RunTime{0});
            const float s = std::min(seconds_f32(since) * 5.0f, 1.0f);
            // The smoothstep eases red into green: at 0.1 s, s = 0.5, g = 0.5 and the colour is
            // (0.5, 0.5, 0); from 0.2 s on it is (0, 1, 0).
            const float g = (3.0f - 2.0f * s) * s * s;
            instance.colour = {1.0f - g, g, 0.0f};
        }
        instances.push_back(instance);
    }
    return instances;
}

namespace {
// Uses the stream's default formatting, which gives six significant digits.
std::string floats(std::initializer_list<float> values) {
    std::ostringstream out;
    bool first = true;
    for (float v : values) {
        out << (first ? "" : ", ") << v;
        first = false;
    }
    return out.str();
}
}  // namespace

std::string debug_text(const GoalInstance& goal) {
    return "GoalInstance { position_x: " + floats({goal.position_x}) +
           ", position_y: " + floats({goal.position_y}) + ", size: " + floats({goal.size}) + ", colour: [" +
           floats({goal.colour[0], goal.colour[1], goal.colour[2]}) + "] }";
}

std::string debug_text(const ShaderVersion& version) {
    // The id is printed as the raw tick count since its epoch.
    return "ShaderVersion { id: " + std::to_string(version.id.time_since_epoch().count()) +
           ", generation: " + std::to_string(version.generation) + " }";
}

std::string debug_text(const VersionedShader& shader) {
    // The module shows only the length of its source.
    return "VersionedShader { module: WgslModule { " + std::to_string(shader.module.source().size()) +
           " bytes }, version: " + debug_text(shader.version) + " }";
}

std::string debug_text(const ScenePrimitive& primitive) {
    std::string goals;
    for (const GoalInstance& goal : primitive.goal_instances)
        goals += (goals.empty() ? "" : ", ") + debug_text(goal);
    return "ScenePrimitive { bones: " + std::to_string(primitive.bones.size()) +
           " bones, frag_shader: " + debug_text(primitive.frag_shader) + ", goal_instances: [" + goals +
           "], numeral_size: " + floats({primitive.numeral_size}) +
           ", visible_characters: " + std::to_string(primitive.visible_characters) + " }";
}

}  // namespace gf::scene
