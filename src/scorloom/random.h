// The game's secrets and the account form's random tag come from the operating system's random source
// (getrandom), drawn without modulo bias. Reports failure as nullopt; nothing here is seeded by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gf::scorloom {

// A number in [0, bound), uniform; bound must be at least 1.
std::optional<std::uint32_t> random_below(std::uint32_t bound);

// 32 characters, each uniform over A-Z, a-z and 0-9.
std::optional<std::string> generate_password();

}  // namespace gf::scorloom
