// The editor's room. The renderer draws every node, symbol, socket, link segment and preview from
// buffers of fixed size, and the shaders read at most 512 literals, so the editor refuses an edit that
// would outgrow any of them (a toast, the graph unchanged) instead of letting the frame fail. The checks
// count conservatively: every palette kind is taken to have an entry on show, and every link to be cut
// into the most segments one link may have.
#pragma once

#include "nodes/editor/geometry.h"
#include "nodes/editor_error.h"
#include "nodes/graph.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gf::nodes {

// Records each renderer buffer holds.
inline constexpr std::uint32_t kMaxNodeInstances = 4096;    // bodies: graph nodes and palette entries
inline constexpr std::uint32_t kMaxSymbolsPerKind = 256;    // symbols of one kind
inline constexpr std::uint32_t kMaxLinkInstances = 32768;   // link segments
inline constexpr std::uint32_t kMaxSocketInstances = 1024;  // input and output sockets
inline constexpr std::uint32_t kMaxPreviewInstances = 256;  // preview quads on show
inline constexpr std::uint32_t kMaxLiterals = 512;          // literal slots the shaders read

// Links the graph may hold: with one more curve for a link being pulled out of an output, all of them
// at kMaxLinkSegments still fit the link buffer.
inline constexpr std::uint32_t kMaxLinks = kMaxLinkInstances / kMaxLinkSegments - 1;

// Why the editor could never have built `graph` (more nodes of all or of one kind, literal fields,
// sockets or links than the room above), in words for the console; nothing when it fits. A chain of
// links is never longer than the links there are, so the link limit bounds its depth as well, and
// with it the statements of every shader made from the graph. A graph from outside (a save) is checked
// with this before anything compiles or draws it.
std::optional<std::string> beyond_editor_room(const ShaderNodeGraph& graph);

// Why a node of `kind` may not be added to `graph` (nothing when it may). `now` tells which previews
// are still on show.
std::optional<EditorError> refuse_new_node(const ShaderNodeGraph& graph, ShaderFunction kind, Instant now);
// Why one more link may not be made.
std::optional<EditorError> refuse_new_link(const ShaderNodeGraph& graph);
// Why the preview of one more node may not be opened.
std::optional<EditorError> refuse_opening_preview(const ShaderNodeGraph& graph, Instant now);

}  // namespace gf::nodes
