/*
 * Implements the notation reader's lexical layer: a cursor over UTF-8 text that skips blanks and
 * nested comments, then reads identifiers, booleans, integers in several bases with type suffixes,
 * 32-bit floats, quoted and raw strings, and the `#![enable(...)]` header. Most reading methods
 * skip leading blanks themselves and move pos_ past what they accepted. Failures return a
 * NotationError placed at the start of the value, often with pos_ left where reading stopped.
 * descend and the caller's ascend keep a depth count against the recursion limit, and finish runs
 * last to refuse trailing text.
 */
#include "notation/parser.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "notation/unicode_tables.h"

namespace gf::notation {

namespace {

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Lists every character a float literal may contain, so float32 can cut out the candidate span
// before checking it strictly.
bool is_float_char(char c) {
    return is_ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '_';
}

// A decimal literal: optional sign, digits with an optional point (not both sides empty), optional
// exponent with optional sign and at least one digit.
bool is_decimal_literal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_ascii_digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_ascii_digit(s[i]))
            ++i, ++digits;
    }
    // A lone point or sign has no digits and fails; ".5" and "5." each have one digit and pass.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_ascii_digit(s[i]))
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    // Any character left unread fails the whole text; for example, "1.2.3" stops at the second
    // point.
    return i == s.size();
}

// For a literal too large or too small for a float: whether its magnitude is at least one (it
// overflows to infinity) rather than below one (it underflows to zero).
bool magnitude_at_least_one(std::string_view s) {
    // Called only with text that passed is_decimal_literal, so s is not empty and its digits are
    // well formed.
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // integer_digits counts the digits before the point and first_significant is the index of the
    // first nonzero digit; together with the exponent they give the decimal power of the leading
    // digit.
    long long integer_digits = -1;
    long long first_significant = -1;
    long long index = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            integer_digits = index;
            continue;
        }
        if (first_significant < 0 && s[i] != '0')
            first_significant = index;
        ++index;
    }
    if (integer_digits < 0)
        integer_digits = index;
    if (first_significant < 0)
        return false;
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negative = s[i++] == '-';
        for (; i < s.size(); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    // Example: "0.00012e5" has integer_digits 1, first_significant 4 and exponent 5, and 1 - 1 - 4
    // + 5 = 1 is at least 0, so the value (12) is at least one.
    return integer_digits - 1 - first_significant + exponent >= 0;
}

// Signed suffixes give their positive maximum, because this reader only returns nonnegative
// values; an unlisted suffix gives 0.
std::uint64_t suffix_max(std::string_view suffix) {
    if (suffix == "u8")
        return 0xFF;
    if (suffix == "u16")
        return 0xFFFF;
    if (suffix == "u32")
        return 0xFFFF'FFFF;
    if (suffix == "u64")
        return std::numeric_limits<std::uint64_t>::max();
    if (suffix == "i8")
        return 0x7F;
    if (suffix == "i16")
        return 0x7FFF;
    if (suffix == "i32")
        return 0x7FFF'FFFF;
    if (suffix == "i64")
        return 0x7FFF'FFFF'FFFF'FFFF;
    return 0;
}

}  // namespace

// Reports the first invalid byte as a zero-width error at its line and column.
Status check_utf8(std::string_view text) {
    std::size_t bad = first_invalid_utf8(text);
    if (bad == std::string_view::npos)
        return Ok{};
    Position at = position_at(text, bad);
    return Err(NotationError{"Invalid UTF-8 in the text", at, at});
}

Parser::Parser(std::string_view text, std::uint32_t recursion_limit)
    : text_(text), recursion_limit_(recursion_limit) {}

char32_t Parser::decode(std::size_t at, std::size_t* length) const {
    return decode_utf8(text_, at, length);
}

NotationError Parser::error_span(std::string message, std::size_t start, std::size_t end) const {
    return NotationError{std::move(message), position_at(text_, start), position_at(text_, end)};
}

// At the end of the text the generic end-of-document message replaces the specific one.
NotationError Parser::expected(std::string message, std::size_t start) const {
    if (at_end())
        return error(std::string(kEndOfDocument), start);
    return error(std::move(message), start);
}

Status Parser::descend(std::size_t start) {
    // The count rises before the test, so with a limit of 128 the 129th nested descend fails.
    if (++depth_ > recursion_limit_) {
        return Err(error(
            "Exceeded the recursion limit of " + std::to_string(recursion_limit_) + " nested values", start));
    }
    return Ok{};
}

Status Parser::skip_blank() {
    while (pos_ < text_.size()) {
        std::size_t length = 1;
        char32_t c = decode(pos_, &length);
        switch (c) {
            case ' ':
            case '\t':
            case '\n':
            case '\v':
            case '\f':
            case '\r':
            // Besides ASCII whitespace, next line, the left-to-right and right-to-left marks, and
            // the line and paragraph separators count as blank.
            case 0x85:
            case 0x200E:
            case 0x200F:
            case 0x2028:
            case 0x2029:
                pos_ += length;
                continue;
            default:
                break;
        }
        // Only '/' can begin a comment; any other non-blank character ends the skip with pos_ on
        // it.
        if (c != '/')
            return Ok{};
        std::size_t start = pos_;
        // A '/' as the very last character cannot begin a comment and reports the end of the
        // document.
        if (pos_ + 1 >= text_.size()) {
            pos_ = text_.size();
            return Err(error(std::string(kEndOfDocument), start));
        }
        char next = text_[pos_ + 1];
        if (next == '/') {
            // A line comment is consumed through its newline; one on the last line runs to the end
            // of the text.
            std::size_t line_end = text_.find('\n', pos_);
            pos_ = line_end == std::string_view::npos ? text_.size() : line_end + 1;
        } else if (next == '*') {
            pos_ += 2;
            std::size_t level = 1;
            while (level > 0) {
                // Checking for a delimiter needs two characters, so fewer than two left means the
                // comment never closed.
                if (pos_ + 1 >= text_.size()) {
                    pos_ = text_.size();
                    return Err(error("Unclosed block comment", start));
                }
                if (text_[pos_] == '/' && text_[pos_ + 1] == '*') {
                    ++level;
                    pos_ += 2;
                } else if (text_[pos_] == '*' && text_[pos_ + 1] == '/') {
                    --level;
                    pos_ += 2;
                } else {
                    ++pos_;
                }
            }
        } else {
            // A '/' followed by anything else is an error that names the following character.
            std::size_t length_after = 1;
            char32_t after = decode(pos_ + 1, &length_after);
            pos_ += 1;
            return Err(error("Unexpected char " + encode_utf8(after), start));
        }
    }
    return Ok{};
}

ReadResult<char> Parser::peek() {
    GF_CHECK(skip_blank());
    // Returns '\0' at the end of the text, so callers test at_end() rather than trust the
    // character.
    return at_end() ? '\0' : text_[pos_];
}

ReadResult<bool> Parser::consume(char c) {
    GF_TRY(next, peek());
    // The at_end test stops consume('\0') from matching the end-of-text marker that peek returns.
    if (at_end() || next != c)
        return false;
    ++pos_;
    return true;
}

Status Parser::expect(char c, std::string_view message) {
    GF_TRY(took, consume(c));
    if (!took)
        return Err(expected(std::string(message), pos_));
    return Ok{};
}

bool Parser::identifier_starts_at(std::size_t at) const {
    if (at >= text_.size())
        return false;
    std::size_t length = 1;
    char32_t c = decode(at, &length);
    // An identifier starts with '_' or an XID_Start character decoded from UTF-8.
    return c == '_' || is_xid_start(c);
}

ReadResult<bool> Parser::next_is_identifier() {
    GF_CHECK(skip_blank());
    return identifier_starts_at(pos_);
}

ReadResult<std::string_view> Parser::identifier() {
    GF_CHECK(skip_blank());
    std::size_t start = pos_;
    // After "r#", the characters '.', '+' and '-' are also allowed in every position, and the
    // returned view leaves out the "r#" prefix.
    auto raw_char = [&](std::size_t at, std::size_t* length) {
        if (at >= text_.size())
            return false;
        char32_t c = decode(at, length);
        return c == '.' || c == '+' || c == '-' || is_xid_continue(c);
    };
    std::size_t length = 1;
    // When "r#" is not followed by an allowed character, this falls through: 'r' is read as a
    // plain identifier and '#' is left unread.
    if (text_.substr(pos_, 2) == "r#" && raw_char(pos_ + 2, &length)) {
        pos_ += 2;
        while (raw_char(pos_, &length))
            pos_ += length;
        return text_.substr(start + 2, pos_ - start - 2);
    }
    if (!identifier_starts_at(pos_))
        return Err(expected("Expected identifier", start));
    // Decodes only to learn the byte length of the first character, which was already checked.
    decode(pos_, &length);
    pos_ += length;
    while (pos_ < text_.size()) {
        char32_t c = decode(pos_, &length);
        if (!is_xid_continue(c))
            break;
        pos_ += length;
    }
    return text_.substr(start, pos_ - start);
}

ReadResult<bool> Parser::consume_word(std::string_view word) {
    GF_TRY(is_identifier, next_is_identifier());
    if (!is_identifier)
        return false;
    std::size_t start = pos_;
    GF_TRY(name, identifier());
    // A raw identifier never matches a keyword, so "r#true" is not the word true; on a mismatch
    // pos_ rewinds so the identifier can be read again.
    if (name == word && text_.substr(start, 2) != "r#")
        return true;
    pos_ = start;
    return false;
}

ReadResult<bool> Parser::boolean() {
    GF_CHECK(skip_blank());
    std::size_t start = pos_;
    GF_TRY(is_true, consume_word("true"));
    if (is_true)
        return true;
    GF_TRY(is_false, consume_word("false"));
    if (is_false)
        return false;
    return Err(expected("Expected boolean", start));
}

ReadResult<std::uint64_t> Parser::byte_literal() {
    std::size_t start = pos_;
    pos_ += 2;  // b'
    if (at_end())
        return Err(error(std::string(kEndOfDocument), start));
    std::uint64_t value = 0;
    if (text_[pos_] == '\\') {
        std::string decoded;
        GF_CHECK(escape(decoded, pos_));
        if (decoded.size() != 1 || static_cast<unsigned char>(decoded[0]) > 0x7F) {
            return Err(error("Expected a byte literal of one ASCII character", start));
        }
        value = static_cast<unsigned char>(decoded[0]);
    } else {
        auto byte = static_cast<unsigned char>(text_[pos_]);
        // A bare quote would make the empty literal b'' and is refused.
        if (byte > 0x7F || byte == '\'')
            return Err(error("Expected a byte literal of one ASCII character", start));
        value = byte;
        ++pos_;
    }
    if (at_end() || text_[pos_] != '\'')
        return Err(expected("Expected a closing `'` after the byte literal", start));
    ++pos_;
    return value;
}

ReadResult<std::uint64_t> Parser::unsigned_integer(std::uint64_t max) {
    GF_CHECK(skip_blank());
    std::size_t start = pos_;
    std::uint64_t value = 0;
    // A b'A' literal reads as its ASCII code, 65, and is still checked against max; no suffix is
    // looked for after it.
    if (text_.substr(pos_, 2) == "b'") {
        GF_TRY(byte, byte_literal());
        if (byte > max)
            return Err(error("Integer is out of bounds", start));
        return byte;
    }
    bool negative = false;
    // The sign is accepted so that "-0" reads as 0; any other negative value overflows below.
    if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-'))
        negative = text_[pos_++] == '-';
    unsigned base = 10;
    // Base prefixes are matched in lowercase only.
    if (text_.substr(pos_, 2) == "0x")
        base = 16;
    if (text_.substr(pos_, 2) == "0o")
        base = 8;
    if (text_.substr(pos_, 2) == "0b")
        base = 2;
    if (base != 10)
        pos_ += 2;
    if (!at_end() && text_[pos_] == '_') {
        return Err(error("Unexpected leading underscore in a number", start));
    }
    bool any_digit = false;
    bool overflow = false;
    // The loop takes every hex digit whatever the base, so a digit too large for it, like '9' in
    // "0o9" or 'e' in "12e", gives a specific error rather than ending the number.
    while (!at_end() && (hex_value(text_[pos_]) >= 0 || text_[pos_] == '_')) {
        char c = text_[pos_];
        if (c == '_') {
            ++pos_;
            continue;
        }
        auto digit = static_cast<unsigned>(hex_value(c));
        if (digit >= base) {
            ++pos_;
            return Err(
                error("Invalid digit `" + std::string(1, c) + "` for base " + std::to_string(base), start));
        }
        any_digit = true;
        ++pos_;
        // Negative numbers count down from zero, so any digit but 0 leaves the unsigned range.
        if (negative) {
            overflow = overflow || digit != 0 || value != 0;
            continue;
        }
        // Overflow is flagged rather than returned at once, so the remaining digits and any suffix
        // are still consumed before the out-of-bounds error.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / base)
            overflow = true;
        value = value * base + digit;
    }
    if (!any_digit)
        return Err(expected("Expected integer", start));
    // A suffix counts only when no identifier character follows it, so "5u8x" has none; a suffix
    // can only lower max, so "300u8" fails even when max is 1000.
    for (std::string_view suffix : {"u8", "u16", "u32", "u64", "i8", "i16", "i32", "i64"}) {
        std::size_t after = pos_ + suffix.size();
        std::size_t length = 1;
        if (text_.substr(pos_, suffix.size()) == suffix &&
            (after >= text_.size() || !is_xid_continue(decode(after, &length)))) {
            pos_ = after;
            max = std::min(max, suffix_max(suffix));
            break;
        }
    }
    if (overflow || value > max)
        return Err(error("Integer is out of bounds", start));
    return value;
}

ReadResult<float> Parser::float32() {
    GF_CHECK(skip_blank());
    std::size_t start = pos_;
    std::size_t length = 1;
    auto ident_char_at = [&](std::size_t at) {
        return at < text_.size() && is_xid_continue(decode(at, &length));
    };

    // The named values inf and NaN, with an optional sign and an optional f32 suffix.
    {
        std::size_t at = pos_;
        bool negative = false;
        if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
            negative = text_[at++] == '-';
        // The named values are tried first, because their letters would fail the numeric scan.
        std::string_view word = text_.substr(at, 3);
        if (word == "inf" || word == "NaN") {
            std::size_t end = at + 3;
            // An "f32" suffix is allowed and "f64" is refused; "infinity" or "NaNx" fall through
            // to the numeric path because an identifier character follows.
            if (text_.substr(end, 3) == "f32" && !ident_char_at(end + 3))
                end += 3;
            if (text_.substr(end, 3) == "f64" && !ident_char_at(end + 3)) {
                pos_ = end + 3;
                return Err(error("Expected float", start));
            }
            if (!ident_char_at(end)) {
                pos_ = end;
                float value = word == "inf" ? std::numeric_limits<float>::infinity()
                                            : std::numeric_limits<float>::quiet_NaN();
                return negative ? -value : value;
            }
        }
    }

    std::size_t end = pos_;
    // The span takes the longest run of float characters, so "1.5-2" is one candidate that then
    // fails the strict check.
    while (end < text_.size() && is_float_char(text_[end]))
        ++end;
    std::string cleaned;
    for (std::size_t i = pos_; i < end; ++i) {
        char c = text_[i];
        if (c != '_') {
            cleaned.push_back(c);
            continue;
        }
        // Underscores are dropped but must follow a digit, an exponent letter or another
        // underscore: "1_000.5" reads as 1000.5, while "1._5" and "_1" are refused.
        char before = i == pos_ ? '\0' : text_[i - 1];
        if (before == '.') {
            pos_ = i + 1;
            return Err(error("Unexpected underscore in float", start));
        }
        if (!(is_ascii_digit(before) || before == 'e' || before == 'E' || before == '_')) {
            pos_ = i + 1;
            return Err(error("Unexpected leading underscore in a number", start));
        }
    }
    pos_ = end;
    if (!is_decimal_literal(cleaned))
        return Err(expected("Expected float", start));
    std::string_view digits = cleaned;
    // std::from_chars refuses a leading '+', so it is removed here, while cleaned keeps it for
    // magnitude_at_least_one.
    if (digits[0] == '+')
        digits.remove_prefix(1);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Out-of-range literals become infinity or zero and keep their sign; for example, "1e40" gives
    // infinity and "-1e-50" gives -0.0.
    if (ec == std::errc::result_out_of_range) {
        bool negative = digits[0] == '-';
        value = magnitude_at_least_one(cleaned) ? std::numeric_limits<float>::infinity() : 0.0f;
        if (negative)
            value = -value;
    } else if (ec != std::errc() || ptr != digits.data() + digits.size()) {
        return Err(error("Expected float", start));
    }
    // Follows the same suffix rule as the named values.
    if (text_.substr(pos_, 3) == "f32" && !ident_char_at(pos_ + 3))
        pos_ += 3;
    if (text_.substr(pos_, 3) == "f64" && !ident_char_at(pos_ + 3)) {
        pos_ += 3;
        return Err(error("Expected float", start));
    }
    return value;
}

Status Parser::escape(std::string& out, std::size_t backslash) {
    // Starts at the backslash, leaves pos_ after the last character it consumed and appends the
    // decoded bytes to out.
    pos_ = backslash + 1;
    if (at_end())
        return Err(error("Expected end of string", backslash));
    char c = text_[pos_++];
    switch (c) {
        case '"':
        case '\'':
        case '\\':
            out.push_back(c);
            return Ok{};
        case '0':
            out.push_back('\0');
            return Ok{};
        case 'n':
            out.push_back('\n');
            return Ok{};
        case 'r':
            out.push_back('\r');
            return Ok{};
        case 't':
            out.push_back('\t');
            return Ok{};
        case 'x': {
            // "\x" needs exactly two hex digits; the byte may exceed 0x7F, so text_value checks
            // byte runs as UTF-8.
            if (pos_ + 2 > text_.size()) {
                pos_ = text_.size();
                return Err(error("Expected end of string", backslash));
            }
            int high = hex_value(text_[pos_]);
            int low = hex_value(text_[pos_ + 1]);
            pos_ += 2;
            if (high < 0 || low < 0)
                return Err(error("Non-hex digit found", backslash));
            out.push_back(static_cast<char>(high * 16 + low));
            return Ok{};
        }
        case 'u': {
            if (at_end() || text_[pos_] != '{')
                return Err(error("Missing { in Unicode escape", backslash));
            ++pos_;
            std::uint32_t code = 0;
            int digits = 0;
            // At most six hex digits are read; a seventh digit reaches the '}' check and reports
            // the missing brace.
            while (!at_end() && digits < 6 && hex_value(text_[pos_]) >= 0) {
                code = code * 16 + static_cast<std::uint32_t>(hex_value(text_[pos_++]));
                ++digits;
            }
            if (at_end())
                return Err(error("Expected end of string", backslash));
            if (digits == 0 && text_[pos_] == '}')
                return Err(error("Expected 1-6 digits, got 0 digits in Unicode escape", backslash));
            if (text_[pos_] != '}') {
                if (digits < 6 && text_[pos_] != '"')
                    return Err(error("Non-hex digit found", backslash));
                return Err(error("No } at the end of Unicode escape", backslash));
            }
            ++pos_;
            // Code points above 0x10FFFF and UTF-16 surrogates are not characters and are refused.
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return Err(error("Not a valid Unicode-escaped character", backslash));
            }
            out += encode_utf8(code);
            return Ok{};
        }
        default:
            return Err(error("Unknown escape character", backslash));
    }
}

ReadResult<std::string> Parser::text_value() {
    GF_CHECK(skip_blank());
    std::size_t start = pos_;
    if (at_end())
        return Err(error(std::string(kEndOfDocument), start));
    std::string out;
    // A raw string r#"..."# ends at the first quote followed by the same number of hashes, and its
    // contents are taken without escapes.
    if (text_[pos_] == 'r') {
        std::size_t hashes = 0;
        std::size_t at = pos_ + 1;
        while (at < text_.size() && text_[at] == '#')
            ++at, ++hashes;
        if (at >= text_.size() || text_[at] != '"')
            return Err(error("Expected string", start));
        std::string closing = "\"" + std::string(hashes, '#');
        std::size_t close = text_.find(closing, at + 1);
        if (close == std::string_view::npos) {
            pos_ = text_.size();
            return Err(error("Expected end of string", start));
        }
        out.assign(text_.substr(at + 1, close - at - 1));
        pos_ = close + closing.size();
        return out;
    }
    if (text_[pos_] != '"')
        return Err(error("Expected string", start));
    ++pos_;
    // Runs of \x escapes are raw bytes that must join into whole characters.
    std::size_t byte_run_start = std::string::npos;
    std::size_t byte_run_escape = 0;
    auto close_byte_run = [&]() -> Status {
        if (byte_run_start == std::string::npos)
            return Ok{};
        // A run is valid only if the bytes appended since its first \x escape form whole UTF-8
        // characters; a run that ends mid-character fails at that first escape.
        std::string_view bytes = std::string_view(out).substr(byte_run_start);
        byte_run_start = std::string::npos;
        if (!is_valid_utf8(bytes))
            return Err(error("Not a valid byte-escaped Unicode character", byte_run_escape));
        return Ok{};
    };
    while (true) {
        if (at_end())
            return Err(error("Expected end of string", start));
        char c = text_[pos_];
        if (c == '"') {
            GF_CHECK(close_byte_run());
            ++pos_;
            return out;
        }
        if (c == '\\') {
            // Only \x escapes extend a run; any other escape or plain character closes it first,
            // so a run never merges with a neighbouring character.
            bool byte_escape = pos_ + 1 < text_.size() && text_[pos_ + 1] == 'x';
            if (!byte_escape)
                GF_CHECK(close_byte_run());
            if (byte_escape && byte_run_start == std::string::npos) {
                byte_run_start = out.size();
                byte_run_escape = pos_;
            }
            GF_CHECK(escape(out, pos_));
            continue;
        }
        GF_CHECK(close_byte_run());
        out.push_back(c);
        ++pos_;
    }
}

Status Parser::enable_attributes() {
    while (true) {
        GF_TRY(next, peek());
        // Attributes may repeat: each "#![enable(...)]" is read in turn until the next non-blank
        // character is not '#'.
        if (at_end() || next != '#')
            return Ok{};
        std::size_t start = pos_;
        ++pos_;
        constexpr std::string_view kMalformed = "Expected an `#![enable(...)]` attribute";
        GF_TRY(bang, consume('!'));
        // Without '!', the '[' is not consumed and the attribute is refused as malformed.
        GF_TRY(open, bang ? consume('[') : ReadResult<bool>(false));
        if (!open)
            return Err(expected(std::string(kMalformed), start));
        GF_TRY(is_enable, consume_word("enable"));
        if (!is_enable)
            return Err(expected(std::string(kMalformed), start));
        GF_CHECK(expect('(', kMalformed));
        do {
            std::size_t name_start = pos_;
            GF_TRY(name, identifier());
            // A known name only sets its flag in extensions_ for later reads; an unknown name
            // stops reading.
            if (name == "unwrap_newtypes")
                extensions_.unwrap_newtypes = true;
            else if (name == "implicit_some")
                extensions_.implicit_some = true;
            else if (name == "unwrap_variant_newtypes")
                extensions_.unwrap_variant_newtypes = true;
            else if (name == "explicit_struct_names")
                extensions_.explicit_struct_names = true;
            else
                return Err(error("No extension named `" + std::string(name) + "`", name_start));
            GF_TRY(comma, consume(','));
            if (!comma)
                break;
            // A trailing comma before ')' is allowed, because after a comma anything that is not
            // an identifier ends the list.
            GF_TRY(more, next_is_identifier());
            if (!more)
                break;
        } while (true);
        GF_TRY(close_paren, consume(')'));
        GF_TRY(close_bracket, close_paren ? consume(']') : ReadResult<bool>(false));
        if (!close_bracket)
            return Err(expected("Expected closing `)]` after the enable attribute", start));
    }
}

Status Parser::finish() {
    GF_CHECK(skip_blank());
    // Anything other than blanks and comments after the value is an error at its first character.
    if (!at_end())
        return Err(error("Non-whitespace trailing characters", pos_));
    return Ok{};
}

}  // namespace gf::notation
