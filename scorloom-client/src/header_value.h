// Whether a text may go into an HTTP request header. A value holding a line break would end the header
// and start another (a reply could then smuggle lines into the next request), and a NUL would cut it
// short, so every control character is refused: C0, DEL and the C1 range (U+0080 to U+009F, written in
// UTF-8 as C2 80 to C2 9F). Internal to the client library.
#pragma once

#include <string_view>

namespace gf::scorloom::detail {

inline bool holds_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return true;
        }
    }
    return false;
}

}  // namespace gf::scorloom::detail
