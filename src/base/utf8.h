// UTF-8: decoding one character at a time, encoding, and validity. The game keeps all its text as UTF-8
// bytes; these are the only functions that look inside a sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gf {

// The character at byte `at`, with its encoded length; a malformed sequence reads as U+FFFD of
// length one, so callers always make progress.
char32_t decode_utf8(std::string_view text, std::size_t at, std::size_t* length);
std::string encode_utf8(char32_t c);
bool is_valid_utf8(std::string_view bytes);
// Byte offset of the first malformed sequence, or npos.
std::size_t first_invalid_utf8(std::string_view bytes);

// The largest character boundary at or before byte `at` (clamped to the text), so that a prefix cut
// there never ends inside a sequence: typed-out text and length limits cut with it.
std::size_t utf8_floor(std::string_view text, std::size_t at);
// The boundary of the character that ends at byte `at` (0 stays 0): what Backspace removes.
std::size_t utf8_previous(std::string_view text, std::size_t at);

}  // namespace gf
