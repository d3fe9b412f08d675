// Applying a `NodeEditorAction` (from the level screen's widget or a tutorial script) to the editor.
// Returns the change for the game's reaction, or nothing for the actions that never need one (previews,
// panning, scrolling, refused deletions, toasts, camera moves, switches, allowances, texts, resizes).
#pragma once

#include "nodes/editor/action.h"
#include "nodes/editor/editor_graph.h"

#include <optional>

namespace gf::nodes {

std::optional<EditorChange> apply(EditorGraph& editor, const nodes::NodeEditorAction& action, Instant now);

}  // namespace gf::nodes
