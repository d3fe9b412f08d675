// A 32-bit float as the notation writes it: the shortest digits that read back to the same value,
// in plain positional form (never an exponent), with ".0" after a whole number; NaN, -NaN, inf, -inf.
#pragma once

#include <string>

namespace gf::notation {

void append_float32(std::string& out, float value);

}  // namespace gf::notation
