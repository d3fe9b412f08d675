/*
 * Decodes, encodes and checks UTF-8 through bit masks on each byte. Validity checking and the
 * boundary helpers rely on decode_utf8 reading any malformed sequence as U+FFFD of length one, so
 * every scan advances.
 */
#include "base/utf8.h"

#include <algorithm>

namespace gf {

char32_t decode_utf8(std::string_view text, std::size_t at, std::size_t* length) {
    *length = 1;
    // A position past the end reads as 0 with length 1.
    if (at >= text.size())
        return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return lead;
    // count is the sequence length, c starts with the lead byte's payload bits, and minimum is the
    // smallest code point that length may carry, which rules out overlong forms.
    std::size_t count = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
        count = 2, c = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        count = 3, c = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        count = 4, c = lead & 0x07, minimum = 0x10000;
    else
        return 0xFFFD;
    // A sequence cut off by the end of the text is malformed.
    if (at + count > text.size())
        return 0xFFFD;
    for (std::size_t i = 1; i < count; ++i) {
        unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        // Each continuation byte adds six more payload bits.
        c = (c << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, which is below the two-byte minimum of 0x80, so they read as
    // U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    *length = count;
    return c;
}

std::string encode_utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9 encodes as 0xC0 | 3 = C3 followed by 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::size_t first_invalid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = 1;
        char32_t c = decode_utf8(bytes, at, &length);
        // A genuine U+FFFD is three bytes long; a malformed sequence reads as U+FFFD of length one.
        if (c == 0xFFFD && length == 1)
            return at;
        // A genuine U+FFFD advances the scan by all three of its bytes.
        at += length;
    }
    return std::string_view::npos;
}

std::size_t utf8_floor(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return text.size();
    // Continuation bytes are 10xxxxxx; at most three of them follow a lead byte.
    std::size_t back = 0;
    // For the bytes 61 C3 A9, at 2 steps back over A9 to the lead byte C3 and returns 1.
    while (at > 0 && back < 3 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at, ++back;
    return at;
}

std::size_t utf8_previous(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == 0)
        return 0;
    // For the same bytes, at 3 gives utf8_floor(2) = 1, so Backspace removes both bytes of the
    // second character.
    return utf8_floor(text, at - 1);
}

bool is_valid_utf8(std::string_view bytes) {
    return first_invalid_utf8(bytes) == std::string_view::npos;
}

}  // namespace gf
