// The notation's lexical layer and reading state: a cursor over one document that skips whitespace
// and comments, reads identifiers, numbers and texts, tracks how deeply values nest and builds
// positioned errors. The record-driven reader (read.h) is written on top of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "notation/error.h"

namespace gf::notation {

// How deeply records, lists, maps and payloads may nest in a document before reading gives up.
inline constexpr std::uint32_t kRecursionLimit = 128;

// Extensions a document may switch on in its header with #![enable(...)].
struct Extensions {
    bool unwrap_newtypes = false;
    bool implicit_some = false;
    bool unwrap_variant_newtypes = false;
    bool explicit_struct_names = false;
};

template <typename T>
using ReadResult = Result<T, NotationError>;
using Status = Result<Ok, NotationError>;

class Parser {
  public:
    explicit Parser(std::string_view text, std::uint32_t recursion_limit = kRecursionLimit);

    std::string_view text() const { return text_; }
    std::size_t offset() const { return pos_; }
    bool at_end() const { return pos_ >= text_.size(); }
    const Extensions& extensions() const { return extensions_; }

    // Every token reader below skips whitespace and comments first.
    Status skip_blank();
    // The next significant byte, or '\0' at the end of the text.
    ReadResult<char> peek();
    // Takes `c` when it is the next significant byte.
    ReadResult<bool> consume(char c);
    // Takes `c` or fails with `message` (or the end-of-document message at the end of the text).
    Status expect(char c, std::string_view message);
    ReadResult<bool> next_is_identifier();
    // Reads a plain or raw identifier; a raw one is returned without its r# prefix.
    ReadResult<std::string_view> identifier();
    // True, consuming it, when the next identifier is exactly `word`.
    ReadResult<bool> consume_word(std::string_view word);
    ReadResult<std::uint64_t> unsigned_integer(std::uint64_t max);
    ReadResult<float> float32();
    ReadResult<std::string> text_value();
    ReadResult<bool> boolean();

    // The #![enable(...)] attributes at the head of a document.
    Status enable_attributes();
    // Reads and drops any one well-formed value.
    Status skip_value();
    // After the top value only whitespace and comments may follow.
    Status finish();

    // Entering a record, tuple, list, map or payload; fails once nesting passes the limit.
    Status descend(std::size_t start);
    void ascend() { --depth_; }

    NotationError error(std::string message, std::size_t start) const {
        return error_span(std::move(message), start, pos_);
    }
    NotationError error_span(std::string message, std::size_t start, std::size_t end) const;
    // `message`, or the end-of-document message when the text has run out.
    NotationError expected(std::string message, std::size_t start) const;

  private:
    char32_t decode(std::size_t at, std::size_t* length) const;
    bool identifier_starts_at(std::size_t at) const;
    Status skip_parenthesised(std::size_t start);
    Status skip_sequence(char close, bool entries);
    Status skip_number();
    ReadResult<std::uint64_t> byte_literal();
    Status escape(std::string& out, std::size_t backslash);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t recursion_limit_;
    Extensions extensions_;
};

inline constexpr std::string_view kEndOfDocument = "Unexpected end of document";

// Documents are UTF-8; anything else is refused before reading starts.
Status check_utf8(std::string_view text);

}  // namespace gf::notation
