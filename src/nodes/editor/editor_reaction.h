// The game's reaction to one editor change: which of the node preview, the run, the inspector and the
// level display shader must follow the edit, and what the tutorial is told. `Game::update` performs the
// steps in this order: the preview rebuild, then the run stop or the level update, then the tutorial.
//
// Taking hold of any node part stops a running walker; a structural edit (a link made or removed, a node
// removed) recompiles the level shader; adding a node or editing a literal only refreshes the inspector
// and the literal values, except when an added node moved other nodes' literal slots, which needs a
// recompile that leaves the run state as it is. Moving nodes never recompiles anything.
#pragma once

#include "nodes/editor/editor_graph.h"

#include <optional>

namespace gf::nodes {

// What the tutorial hears of an edit.
struct EditorSignal {
    enum class Kind : std::uint8_t { NodeCreated, LiteralChanged, StructuralChange };
    Kind kind = Kind::StructuralChange;
    ShaderFunction function = ShaderFunction::Add;  // for NodeCreated
    friend bool operator==(const EditorSignal&, const EditorSignal&) = default;
};

enum class LevelUpdate : std::uint8_t {
    None,
    RefreshInspector,  // literal values and inspector values taken again
    Recompile,         // level display shader and compiled graph rebuilt; run state Stopped or ShaderInvalid
    RecompileKeepRunState,  // the same rebuild, then the inspector refresh, leaving the run state alone
};

struct EditorReaction {
    bool rebuild_preview = false;
    bool stop_run = false;
    LevelUpdate level = LevelUpdate::None;
    std::optional<EditorSignal> tutorial;
    // The level select's run button shows the run as off.
    bool run_button_off = false;
    friend bool operator==(const EditorReaction&, const EditorReaction&) = default;
};

EditorReaction editor_reaction(const EditorChange& change);

}  // namespace gf::nodes
