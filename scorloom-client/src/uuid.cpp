/*
 * Formats and parses UUIDs held as 16 bytes. to_string writes lowercase hex in 8-4-4-4-12 groups.
 * parse_uuid accepts 32 bare digits, the 36-character hyphenated form, that form in braces, or
 * that form after a "urn:uuid:" prefix in any case. Digits may be in either case.
 */
#include "scorloom/uuid.h"

namespace gf::scorloom {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Reads exactly 32 hex digits, with hyphens either nowhere or after digits 8, 12, 16 and 20.
std::optional<Uuid> parse_digits(std::string_view text) {
    // The length alone picks the form; any length other than 32 or 36 is refused.
    bool hyphenated = text.size() == 36;
    if (!hyphenated && text.size() != 32)
        return std::nullopt;
    Uuid uuid;
    std::size_t digit = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In the 36-character form, positions 8, 13, 18 and 23 are the hyphens that follow digits
        // 8, 12, 16 and 20.
        if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        int value = hex_value(text[i]);
        if (value < 0)
            return std::nullopt;
        auto& byte = uuid.bytes[digit / 2];
        // An even digit sets the high nibble and overwrites stale bits; an odd one adds the low
        // nibble, so "a7" gives 0xA0 and then 0xA7.
        byte = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : byte | value);
        ++digit;
    }
    return uuid;
}

}  // namespace

std::string Uuid::to_string() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Byte indices 4, 6, 8 and 10 begin digit groups 2 to 5.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xf]);
    }
    return text;
}

std::optional<Uuid> parse_uuid(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        // Braces hold the hyphenated form only.
        text = text.substr(1, 36);
        if (text.size() != 36)
            return std::nullopt;
        return parse_digits(text);
    }
    // After the prefix only the hyphenated form is allowed, not 32 bare digits.
    if (starts_with_ignoring_case(text, "urn:uuid:")) {
        text.remove_prefix(9);
        if (text.size() != 36)
            return std::nullopt;
    }
    return parse_digits(text);
}

}  // namespace gf::scorloom
