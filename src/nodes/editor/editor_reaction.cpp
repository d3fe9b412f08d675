#include "nodes/editor/editor_reaction.h"

namespace gf::nodes {
namespace {

EditorReaction structural() {
    return {true, false, LevelUpdate::Recompile, EditorSignal{EditorSignal::Kind::StructuralChange}, true};
}

struct React {
    EditorReaction operator()(const change::Grabbed&) const {
        return {false, true, LevelUpdate::None, {}, true};
    }
    EditorReaction operator()(const change::NodeAdded& added) const {
        return {true, false,
                added.renumbered ? LevelUpdate::RecompileKeepRunState : LevelUpdate::RefreshInspector,
                EditorSignal{EditorSignal::Kind::NodeCreated, added.kind}, true};
    }
    EditorReaction operator()(const change::LiteralEdited&) const {
        return {false, false, LevelUpdate::RefreshInspector, EditorSignal{EditorSignal::Kind::LiteralChanged},
                true};
    }
    EditorReaction operator()(const change::Linked&) const { return structural(); }
    EditorReaction operator()(const change::NodeRemoved&) const { return structural(); }
    EditorReaction operator()(const change::Unlinked&) const { return structural(); }
    EditorReaction operator()(const change::NodeMoved&) const { return {}; }
    EditorReaction operator()(const change::SelectionMoved&) const { return {}; }
    EditorReaction operator()(const change::NoChange&) const { return {}; }
    // A refusal shows only its toast, unless the pulled link is already gone: then the graph lost a link
    // and must be treated as unlinked, or the picture would keep drawing a link that no longer exists.
    EditorReaction operator()(const change::Refused& refused) const {
        return refused.link_removed ? structural() : EditorReaction{};
    }
};

}  // namespace

EditorReaction editor_reaction(const EditorChange& change) {
    return std::visit(React{}, change);
}

}  // namespace gf::nodes
