// EditorError: the node editor's refusal codes, each with the toast text the editor shows for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace gf::nodes {

// Each code carries a fixed number, so values do not depend on where an enumerator is listed;
// NoError sits among the refusals at 6.
enum class EditorError : std::uint8_t {
    NonexistentNode = 0,
    NonexistentSocket = 1,
    ProtectedNode = 2,
    WouldCycle = 3,
    PreviewCompileFailed = 4,
    TutorialBlocked = 5,
    NoError = 6,
    // The editor's buffers are full (see nodes/editor/capacity.h).
    EditorFull = 7,
    TooManyLinks = 8,
    TooManyPreviews = 9,
};

// The toast text; empty for NoError.
constexpr std::string_view error_text(EditorError error) {
    // Every enumerator has a case. The return after the switch covers a value outside them, such
    // as a byte cast from a number above 9, and gives empty text like NoError.
    switch (error) {
        case EditorError::NonexistentNode:
            return "Error: Tried to access nonexistent node!";
        case EditorError::NonexistentSocket:
            return "Error: Tried to connect to nonexistent socket!";
        case EditorError::ProtectedNode:
            return "Can't delete the main input/output nodes.";
        case EditorError::WouldCycle:
            return "Could not connect nodes, this would create a cycle!";
        case EditorError::PreviewCompileFailed:
            return "Could not compile the preview shader at this node.";
        case EditorError::TutorialBlocked:
            return "Hold on, this action is disabled during the tutorial!";
        case EditorError::NoError:
            return "";
        // The three capacity codes name what has no room left: a node, a link or an open preview.
        case EditorError::EditorFull:
            return "The editor is full, there is no room for another node!";
        case EditorError::TooManyLinks:
            return "The editor is full, there is no room for another link!";
        case EditorError::TooManyPreviews:
            return "Too many previews are open, close one first!";
    }
    return "";
}

}  // namespace gf::nodes
