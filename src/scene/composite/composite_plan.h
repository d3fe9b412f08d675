// The level screen's frame as data: the passes the active level records, what each reads and writes,
// and the draws inside them, in order. `ActiveLevelPipeline::render` records exactly this plan, so a
// test can check the frame's shape without a GPU.
//
//   scene passes        the player's shader layer and the goal and character layer (scene_pass_plan.h)
//   "Render pass"       composited scene, editor background, node symbols, links -> the surfaces
//   blur                the resolved surfaces into the blurred mips
//   "Render pass"       outlines, glass bodies, trays, previews, sockets, message boxes over the blur
//   blit                the resolved surfaces onto the frame, inside the clip bounds
//
// Every kind of instance is one instanced draw, whatever the number of nodes; a kind with no instances
// records no draw. Without drawable surfaces (a minimised window) only the scene passes run.
#pragma once

#include "scene/scene_pass_plan.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gf::scene {

enum class CompositeImage { None, SceneLayers, Surfaces, BlurredSurfaces, Frame };

enum class CompositeDrawKind {
    SceneComposite,
    Background,
    Symbols,
    Links,
    Outlines,
    Bodies,
    Trays,
    Previews,
    Sockets,
    MessageBoxes,
};

struct CompositeDraw {
    CompositeDrawKind kind = CompositeDrawKind::Background;
    std::uint32_t instances = 1;
    friend bool operator==(const CompositeDraw&, const CompositeDraw&) = default;
};

enum class CompositeStepKind { ScenePasses, Pass, Blur, Blit };

struct CompositeStep {
    CompositeStepKind kind = CompositeStepKind::Pass;
    std::string_view label;
    CompositeImage reads = CompositeImage::None;
    CompositeImage writes = CompositeImage::None;
    std::vector<CompositeDraw> draws;
    friend bool operator==(const CompositeStep&, const CompositeStep&) = default;
};

inline constexpr std::size_t kSymbolKinds = 16;

// The instance counts the buffers hold after a prepare, and whether the surfaces can be drawn.
struct CompositeFrameState {
    bool surfaces_drawable = false;
    // Set by the first prepare: the scene square is composited from then on.
    bool has_scene_viewport = false;
    std::array<std::uint32_t, kSymbolKinds> symbols{};
    std::uint32_t links = 0;
    std::uint32_t nodes = 0;
    std::uint32_t previews = 0;
    std::uint32_t sockets = 0;
    std::uint32_t message_boxes = 0;
};

std::vector<CompositeStep> plan_composite_frame(const CompositeFrameState& state);

}  // namespace gf::scene
