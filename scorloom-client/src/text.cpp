/*
 * Turns reply bodies into UTF-8 text. body_text reads the charset parameter from the Content-Type
 * and converts a Latin-1 body byte by byte. Every other charset goes through utf8_lossy, which
 * validates the bytes as UTF-8 with sequence_length. Each well-formed sequence is copied as it
 * stands, and each byte that starts no well-formed sequence becomes one replacement character.
 */
#include "text.h"

#include <cstdint>

namespace gf::scorloom::detail {

namespace {

// U+FFFD encoded as its three UTF-8 bytes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at `i`, or 0.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    // Precondition: i is below s.size().
    std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, so each of its bytes gets its
    // own replacement.
    if (i + length > s.size())
        return 0;
    // Only the second byte's range narrows: E0 80 80 is refused as overlong, and ED A0 80 as a
    // surrogate.
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            // A Latin-1 byte is its own code point, below U+0100, so it needs two bytes: 0xE9
            // gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// The charset parameter of a media type, lower-cased and unquoted; empty when there is none.
std::string charset_of(std::string_view content_type) {
    // Lower-casing makes both the parameter name and its value case-insensitive, ASCII letters
    // only.
    std::string type = lower(content_type);
    auto at = type.find("charset=");
    if (at == std::string::npos)
        return {};
    // 8 is the length of "charset=". The value runs to the next ';' or to the end.
    std::string value = type.substr(at + 8);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    // Quotes are stripped only after trailing blanks, so `charset="UTF-8" ` yields utf-8.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length = sequence_length(bytes, i);
        // Advancing a single byte means a broken sequence can give several replacements: a
        // trailing E2 82 gives two.
        if (length == 0) {
            text += kReplacement;
            ++i;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
    return text;
}

std::string body_text(std::string_view content_type, std::string_view body) {
    std::string charset = charset_of(content_type);
    // The names are compared after lower-casing, so ISO-8859-1 and Latin1 match too.
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "iso_8859-1" || charset == "l1") {
        return latin1_to_utf8(body);
    }
    // UTF-8, US-ASCII, none named, or one this client does not know.
    return utf8_lossy(body);
}

}  // namespace gf::scorloom::detail
