#include "scorloom/console.h"

#include "base/utf8.h"

namespace gf::scorloom {

std::string without_control_characters(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        char32_t code_point = decode_utf8(text, i, &length);
        // A malformed sequence reads as U+FFFD of length one; a genuine U+FFFD is three bytes long.
        if (code_point == 0xFFFD && length == 1) {
            clean += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        bool control = code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point <= 0x9F);
        if (!control)
            clean.append(text.substr(i, length));
        i += length;
    }
    return clean;
}

}  // namespace gf::scorloom
