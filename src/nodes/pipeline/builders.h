// The builders of the node editor's instance records: from the `EditorGraph` at one instant to the lists
// the GPU draws (symbols, bodies, link segments, sockets, preview quads), and the preview animation.
//
// Nothing here fails or touches the GPU. Lists are as long as the graph makes them; whether they fit the
// renderer's buffers is the renderer's question (see nodes_pipeline.h), and the editor refuses edits that
// would outgrow them.
#pragma once

#include "nodes/editor/editor_graph.h"
#include "nodes/pipeline/instances.h"

#include <array>
#include <optional>
#include <vector>

namespace gf::nodes {

// How long a preview tray takes to slide in or out.
inline constexpr EditorDuration kPreviewSlide = std::chrono::milliseconds(300);

// How far the node's preview tray is out at `now`: rising from 0 past 1.0666666 (a small overshoot at
// 0.24 s) to rest at 1.0 when open, falling from 1 to 0 when closed.
float preview_openness(const Node& node, Instant now);
// The openness, present only while the tray is out far enough (above 0.4) to show its picture.
std::optional<float> preview_visibility(const Node& node, Instant now);

// The breathing of the sockets that invite a connection: 1.0 while the editor's connector pulse is off,
// else 1.3 + 0.2 sin(10 t), t the seconds since the editor was created (1.3 before that instant).
float connector_pulse_factor(const EditorGraph& editor, Instant now);

// 1.0 when the node is selected, hovered on its body or carried, else 0.0.
float node_selected(const EditorGraph& editor, NodeIndex node);

std::array<std::vector<SymbolInstance>, kShaderFunctionCount> symbol_instances(const EditorGraph& editor,
                                                                               Instant now);
std::vector<NodeInstance> node_instances(const EditorGraph& editor, Instant now);
std::vector<LinkInstance> link_instances(const EditorGraph& editor);
std::vector<SocketInstance> socket_instances(const EditorGraph& editor, Instant now);
std::vector<PreviewInstance> preview_instances(const EditorGraph& editor, Instant now);

// All of the above with the editor's preview shader.
GraphPrimitive graph_primitive(const EditorGraph& editor, Instant now);

}  // namespace gf::nodes
