// Skipping a value of any form, for fields that a record does not declare. The skipped value must
// still be well formed, and it counts towards the nesting limit like any value that is read, so a
// deeply nested unknown field ends in the recursion error rather than exhausting the stack.
#include "notation/parser.h"

namespace gf::notation {

namespace {
bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

Status Parser::skip_value() {
    GF_TRY(c, peek());
    std::size_t start = pos_;
    if (at_end()) return Err(error(std::string(kEndOfDocument), start));
    if (c == '(') return skip_parenthesised(start);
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
        while (at < text_.size() && text_[at] == '#') ++at;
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
    if (is_digit(c) || c == '+' || c == '-' || c == '.') return skip_number();
    GF_TRY(is_identifier, next_is_identifier());
    if (!is_identifier) return Err(error("Expected a value", start));
    GF_CHECK(identifier());
    // A variant with a payload, Some(...), or a record or tuple led by its name.
    GF_TRY(next, peek());
    if (!at_end() && next == '(') return skip_parenthesised(pos_);
    return Ok{};
}

Status Parser::skip_parenthesised(std::size_t start) {
    ++pos_;
    GF_CHECK(descend(start));
    while (true) {
        GF_TRY(closed, consume(')'));
        if (closed) break;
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
        if (!was_field) GF_CHECK(skip_value());
        GF_TRY(comma, consume(','));
        if (comma) continue;
        GF_CHECK(expect(')', "Expected comma"));
        break;
    }
    ascend();
    return Ok{};
}

Status Parser::skip_sequence(char close, bool entries) {
    while (true) {
        GF_TRY(closed, consume(close));
        if (closed) return Ok{};
        GF_CHECK(skip_value());
        if (entries) {
            GF_CHECK(expect(':', "Expected colon"));
            GF_CHECK(skip_value());
        }
        GF_TRY(comma, consume(','));
        if (comma) continue;
        return expect(close, "Expected comma");
    }
}

Status Parser::skip_number() {
    std::size_t start = pos_;
    if (text_[pos_] == '+' || text_[pos_] == '-') ++pos_;
    std::string_view word = text_.substr(pos_, 3);
    if (word == "inf" || word == "NaN") {
        GF_CHECK(identifier());
        return Ok{};
    }
    bool radix = text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0o" || text_.substr(pos_, 2) == "0b";
    if (radix) pos_ += 2;
    bool any_digit = false;
    while (!at_end()) {
        char c = text_[pos_];
        bool exponent_sign = !radix && (c == '+' || c == '-') && (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E');
        if (!(is_ascii_alnum(c) || c == '_' || (!radix && c == '.') || exponent_sign)) break;
        any_digit = any_digit || is_digit(c) || (radix && is_ascii_alnum(c));
        ++pos_;
    }
    if (!any_digit) return Err(expected("Expected a value", start));
    return Ok{};
}

}  // namespace gf::notation
