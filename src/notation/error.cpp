/*
 * Formats reader errors as "line:column" text and turns byte offsets into line and column
 * positions.
 */
#include "notation/error.h"

#include <algorithm>

namespace gf::notation {

namespace {
std::string span_text(Position p) {
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}
}  // namespace

std::string NotationError::display() const {
    std::string span = span_text(start);
    // A zero-width error shows one position; otherwise both ends are joined by a dash.
    if (end != start)
        span += "-" + span_text(end);
    return span + ": " + message;
}

Position position_at(std::string_view text, std::size_t offset) {
    // Offsets past the text are clamped, so errors at the end report the last position.
    offset = std::min(offset, text.size());
    Position p;
    for (std::size_t i = 0; i < offset; ++i) {
        // Lines break only at '\n', so a '\r' counts as one column; in the text "ab\ncd", offset 4
        // gives 2:2.
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            // Continuation bytes belong to the character already counted.
            ++p.column;
        }
    }
    return p;
}

}  // namespace gf::notation
