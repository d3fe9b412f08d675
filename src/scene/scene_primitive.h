// What the level scene hands the renderer each frame: an owned copy of the compiled player's shader with
// its version, the bones of the visible characters, the goal ring records and the digit overlay's growth.
// The renderer reads only this, never the `Scene` itself. Plain data, no GPU objects.
#pragma once

#include "shaders/uniforms.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gf::scene {

using Instant = std::chrono::steady_clock::time_point;

// A player's shader that passed the WGSL validator: the whole text as validated, the shader prelude
// followed by the level's display code. The renderer makes its GPU module from this text. The text is
// shared and never changed, so the per-frame copy into the primitive costs no allocation.
class WgslModule {
  public:
    WgslModule() = default;
    explicit WgslModule(std::string source)
        : source_(std::make_shared<const std::string>(std::move(source))) {}

    std::string_view source() const { return source_ ? std::string_view(*source_) : std::string_view(); }

    friend bool operator==(const WgslModule& a, const WgslModule& b) { return a.source() == b.source(); }

  private:
    std::shared_ptr<const std::string> source_;
};

// Which compile of a scene's shader this is. `id` is the instant the owning scene was created and never
// changes; `generation` is 0 at creation and one more after each successful recompile, so the renderer
// rebuilds its pipeline exactly when the version it built from differs.
struct ShaderVersion {
    Instant id{};
    std::uint32_t generation = 0;
    friend bool operator==(const ShaderVersion&, const ShaderVersion&) = default;
};

struct VersionedShader {
    WgslModule module;
    ShaderVersion version;
};

// One goal ring, an instance vertex record of six packed floats (24 bytes): locations 2 (centre),
// 3 (radius) and 4 (colour). The colour is red while the goal is pending and turns green within 0.2 s of
// its collection; the ring shader reads the green channel as the collected weight.
struct GoalInstance {
    float position_x = 0.0f;
    float position_y = 0.0f;
    float size = 0.0f;
    std::array<float, 3> colour{};
    friend bool operator==(const GoalInstance&, const GoalInstance&) = default;
};
static_assert(sizeof(GoalInstance) == 24);
inline constexpr std::uint64_t kGoalInstanceStride = 24;

struct ScenePrimitive {
    // Seven per character, in character order.
    std::vector<shaders::Bone> bones;
    VersionedShader frag_shader;
    std::vector<GoalInstance> goal_instances;
    // Seconds since the digit overlay was switched on; 0 while it is off (or switched on later than now).
    float numeral_size = 0.0f;
    std::uint32_t visible_characters = 1;
};

// "GoalInstance { position_x: …, position_y: …, size: …, colour: [r, g, b] }" and likewise for the others.
std::string debug_text(const GoalInstance& goal);
std::string debug_text(const ShaderVersion& version);
std::string debug_text(const VersionedShader& shader);
std::string debug_text(const ScenePrimitive& primitive);

}  // namespace gf::scene
