// Uuid: the 128-bit identifiers the leaderboard service gives players and devices.
//
// `parse_uuid` reads the usual text forms (hyphenated, 32 plain hex digits, in braces, or with the
// "urn:uuid:" prefix; either case) and reports failure as nullopt. `to_string` writes the hyphenated
// lower-case form that the service expects on the wire.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gf::scorloom {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    std::string to_string() const;
    friend bool operator==(const Uuid&, const Uuid&) = default;
};

std::optional<Uuid> parse_uuid(std::string_view text);

}  // namespace gf::scorloom
