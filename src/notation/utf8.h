// UTF-8 helpers of the notation module (internal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gf::notation {

// The character at byte `at`, with its encoded length; a malformed sequence reads as U+FFFD of
// length one, so callers always make progress.
char32_t decode_utf8(std::string_view text, std::size_t at, std::size_t* length);
std::string encode_utf8(char32_t c);
bool is_valid_utf8(std::string_view bytes);
// Byte offset of the first malformed sequence, or npos.
std::size_t first_invalid_utf8(std::string_view bytes);

}  // namespace gf::notation
