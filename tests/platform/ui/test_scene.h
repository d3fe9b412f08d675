// The fixed scene of the rendering tests: a title-screen-like column of texts and buttons on a panel,
// a canvas with paths, gradients, dashed strokes and texts in the game's four faces, and links in the
// bottom-right corner. The offscreen golden test and the window test program draw the same scene.
#pragma once

#include "platform/ui/runner.h"

#include <string>
#include <variant>

namespace gf::test {

inline constexpr float kSceneWidth = 960;
inline constexpr float kSceneHeight = 540;

struct SceneTick {
    ui::Instant now;
};
struct SceneQuit {};
struct SceneTyped {
    std::string text;
};
struct ScenePressed {
    std::string button;
};
using SceneMessage = std::variant<SceneTick, SceneQuit, SceneTyped, ScenePressed>;

struct SceneApp {
    using Message = SceneMessage;

    // Every event the window program saw, for the window test to read.
    std::string typed;
    std::vector<std::string> pressed;

    ui::Task<Message> update(Message message);
    ui::Element<Message> view() const;
    ui::Subscription<Message> subscription() const;
};

}  // namespace gf::test
