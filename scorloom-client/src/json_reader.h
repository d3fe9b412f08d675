// Strict JSON text to a document: nlohmann's parser driven through its event interface so that an object
// naming the same key twice is refused (its own document builder would quietly keep the last value).
// Internal to the client library.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace gf::scorloom::detail {

// Fails with a short description; only white space may follow the value.
Result<nlohmann::json, std::string> parse_json_strict(std::string_view text);

}  // namespace gf::scorloom::detail
