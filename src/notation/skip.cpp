// Skipping a value of any form, for fields that a record does not declare. The skipped value must
// still be well formed, and it counts towards the nesting limit like any value that is read, so a
// deeply nested unknown field ends in the recursion error rather than exhausting the stack.
#include "notation/parser.h"
#include "notation/unicode_tables.h"

namespace gf::notation {

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_float_char(char c) {
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '_';
}
int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

// A decimal literal, separators removed: optional sign, digits with an optional point (not both sides
// empty), optional exponent with optional sign and at least one digit.
bool is_decimal_literal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    return i == s.size();
}

constexpr std::string_view kIntegerSuffixes[] = {"u8", "u16", "u32", "u64", "i8", "i16", "i32", "i64"};
constexpr std::string_view kFloatSuffixes[] = {"f32", "f64"};
}  // namespace

Status Parser::skip_value() {
    GF_TRY(c, peek());
    std::size_t start = pos_;
    if (at_end())
        return Err(error(std::string(kEndOfDocument), start));
    if (c == '(')
        return skip_parenthesised(start);
    if (c == '[' || c == '{') {
        ++pos_;
        GF_CHECK(descend(start));
        GF_CHECK(skip_sequence(c == '[' ? ']' : '}', c == '{'));
        ascend();
        return Ok{};
    }
    bool raw_text = false;
    if (c == 'r') {
        std::size_t at = pos_ + 1;
        while (at < text_.size() && text_[at] == '#')
            ++at;
        raw_text = at < text_.size() && text_[at] == '"';
    }
    if (c == '"' || raw_text) {
        GF_CHECK(text_value());
        return Ok{};
    }
    if (text_.substr(pos_, 2) == "b'") {
        GF_CHECK(byte_literal());
        return Ok{};
    }
    if (is_digit(c) || c == '+' || c == '-' || c == '.')
        return skip_number();
    GF_TRY(is_identifier, next_is_identifier());
    if (!is_identifier)
        return Err(error("Expected a value", start));
    GF_CHECK(identifier());
    // A variant with a payload, Some(...), or a record or tuple led by its name.
    GF_TRY(next, peek());
    if (!at_end() && next == '(')
        return skip_parenthesised(pos_);
    return Ok{};
}

Status Parser::skip_parenthesised(std::size_t start) {
    ++pos_;
    GF_CHECK(descend(start));
    while (true) {
        GF_TRY(closed, consume(')'));
        if (closed)
            break;
        // An element is either a named field or a value of a tuple.
        GF_TRY(is_identifier, next_is_identifier());
        bool was_field = false;
        if (is_identifier) {
            std::size_t before = pos_;
            GF_CHECK(identifier());
            GF_TRY(colon, consume(':'));
            if (colon) {
                GF_CHECK(skip_value());
                was_field = true;
            } else {
                pos_ = before;
            }
        }
        if (!was_field)
            GF_CHECK(skip_value());
        GF_TRY(comma, consume(','));
        if (comma)
            continue;
        GF_CHECK(expect(')', "Expected comma"));
        break;
    }
    ascend();
    return Ok{};
}

Status Parser::skip_sequence(char close, bool entries) {
    while (true) {
        GF_TRY(closed, consume(close));
        if (closed)
            return Ok{};
        GF_CHECK(skip_value());
        if (entries) {
            GF_CHECK(expect(':', "Expected colon"));
            GF_CHECK(skip_value());
        }
        GF_TRY(comma, consume(','));
        if (comma)
            continue;
        return expect(close, "Expected comma");
    }
}

// An unknown field may hold a number of any type, so a skipped number is well formed when some field
// type would read it: an integer of any sign and width (bounds are the field's business, not the
// form's) or a float, each with the suffixes its types allow. Whatever stands directly after it must
// end the number; `12abc`, `1.2.3` and `0xZZ` are no numbers at all.
Status Parser::skip_number() {
    std::size_t start = pos_;
    std::size_t length = 1;
    auto identifier_char_at = [&](std::size_t at) {
        return at < text_.size() && is_xid_continue(decode(at, &length));
    };
    // Takes one of `suffixes` when it stands next and ends there.
    auto take_suffix = [&](auto& suffixes) {
        for (std::string_view suffix : suffixes) {
            if (text_.substr(pos_, suffix.size()) == suffix && !identifier_char_at(pos_ + suffix.size())) {
                pos_ += suffix.size();
                return true;
            }
        }
        return false;
    };
    // Refuses a number that runs on into more word or number characters.
    auto ended = [&](std::string_view message) -> Status {
        if (identifier_char_at(pos_) || (!at_end() && text_[pos_] == '.')) {
            std::size_t bad = pos_;
            decode(bad, &length);
            pos_ += length;
            return Err(error(std::string(message), start));
        }
        return Ok{};
    };

    if (text_[pos_] == '+' || text_[pos_] == '-')
        ++pos_;
    for (std::string_view word : {"inf", "NaN"}) {
        if (text_.substr(pos_, 3) == word && !(identifier_char_at(pos_ + 3) && text_[pos_ + 3] != 'f')) {
            pos_ += 3;
            take_suffix(kFloatSuffixes);
            return ended("Expected float");
        }
    }

    // An integer in base 16, 8 or 2: digits of its base and separators, then an integer suffix.
    unsigned base = 0;
    if (text_.substr(pos_, 2) == "0x")
        base = 16;
    if (text_.substr(pos_, 2) == "0o")
        base = 8;
    if (text_.substr(pos_, 2) == "0b")
        base = 2;
    if (base != 0) {
        pos_ += 2;
        if (!at_end() && text_[pos_] == '_')
            return Err(error("Unexpected leading underscore in a number", start));
        bool any_digit = false;
        while (!at_end()) {
            char c = text_[pos_];
            int digit = digit_value(c);
            if (c == '_' || (digit >= 0 && static_cast<unsigned>(digit) < base)) {
                any_digit = any_digit || c != '_';
                ++pos_;
                continue;
            }
            if (any_digit && take_suffix(kIntegerSuffixes))
                break;
            if (digit >= 0) {
                ++pos_;
                return Err(error("Invalid digit `" + std::string(1, c) + "` for base " + std::to_string(base),
                                 start));
            }
            break;
        }
        if (!any_digit)
            return Err(expected("Expected integer", start));
        return ended("Expected integer");
    }

    // A decimal integer or float: the run of number characters from the sign on, its separators
    // placed as floats allow.
    pos_ = start;
    std::size_t end = pos_;
    while (end < text_.size() && is_float_char(text_[end]))
        ++end;
    std::string cleaned;
    for (std::size_t i = pos_; i < end; ++i) {
        char c = text_[i];
        if (c != '_') {
            cleaned.push_back(c);
            continue;
        }
        char before = i == pos_ ? '\0' : text_[i - 1];
        if (before == '.') {
            pos_ = i + 1;
            return Err(error("Unexpected underscore in float", start));
        }
        if (!(is_digit(before) || before == 'e' || before == 'E' || before == '_')) {
            pos_ = i + 1;
            return Err(error("Unexpected leading underscore in a number", start));
        }
    }
    pos_ = end;
    if (!is_decimal_literal(cleaned))
        return Err(expected("Expected float", start));
    bool integer = cleaned.find_first_of(".eE") == std::string::npos;
    if (integer && take_suffix(kIntegerSuffixes))
        return ended("Expected integer");
    take_suffix(kFloatSuffixes);
    if (integer && !at_end() && digit_value(text_[pos_]) >= 0) {
        char c = text_[pos_++];
        return Err(error("Invalid digit `" + std::string(1, c) + "` for base 10", start));
    }
    return ended("Expected float");
}

}  // namespace gf::notation
