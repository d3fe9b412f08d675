// Character classes the notation needs beyond ASCII: which characters may start or continue an
// identifier, and which ones the writer must escape in a text. Internal to the notation module.
#pragma once

namespace gf::notation {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
bool is_printable(char32_t c);
bool is_grapheme_extend(char32_t c);

}  // namespace gf::notation
