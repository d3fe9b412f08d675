// Reply bodies as text: the charset named by the reply's Content-Type (UTF-8 when none is named),
// with malformed bytes replaced by U+FFFD. Internal to the client library.
#pragma once

#include <string>
#include <string_view>

namespace gf::scorloom::detail {

std::string utf8_lossy(std::string_view bytes);
std::string body_text(std::string_view content_type, std::string_view body);

}  // namespace gf::scorloom::detail
