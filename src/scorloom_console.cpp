/*
 * Strips terminal control characters from text before it reaches the console. A small UTF-8
 * decoder checks each sequence, and `without_control_characters` walks the text one sequence at a
 * time, keeping only code points that are not controls. `print_console_line` writes the filtered
 * text, adds a newline and flushes.
 */
#include "scorloom_console.h"

#include <cstdint>
#include <cstdio>

namespace gf::scorloom {

namespace {

// Decodes one UTF-8 sequence at `i`; returns its length, or 0 when malformed.
std::size_t decode(std::string_view s, std::size_t i, char32_t& code_point) {
    // Casting to an unsigned byte keeps bytes 0x80 and above positive, so the mask tests below see
    // them as written.
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t lead = byte(i);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates: C0 80 decodes to 0,
    // which is below its minimum 0x80, so it counts as malformed.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    code_point = value;
    return length;
}

}  // namespace

std::string without_control_characters(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code_point = 0;
        std::size_t length = decode(text, i, code_point);
        // A malformed byte becomes one U+FFFD and only that byte is skipped, so a valid sequence
        // right after it still decodes.
        if (length == 0) {
            clean += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // The test runs on decoded code points, so the two-byte C1 control C2 85 is dropped along
        // with the single-byte controls.
        bool control = code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point <= 0x9F);
        if (!control)
            clean.append(text.substr(i, length));
        i += length;
    }
    return clean;
}

void print_console_line(std::string_view line) {
    std::string clean = without_control_characters(line);
    std::fwrite(clean.data(), 1, clean.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace gf::scorloom
