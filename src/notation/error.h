// The reader's error: what went wrong and where, as line and column (both from 1, columns in
// characters). Its display text is "3:15: Expected comma" when the error sits on one spot, and
// "3:15-3:20: ..." when it spans from where the failing value began to where reading stood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gf::notation {

struct Position {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    friend bool operator==(const Position&, const Position&) = default;
};

struct NotationError {
    std::string message;
    Position start;
    Position end;

    std::string display() const;
    friend bool operator==(const NotationError&, const NotationError&) = default;
};

// The line and column of a byte offset into a text.
Position position_at(std::string_view text, std::size_t offset);

// The writer's error: the writer only fails when a record nests deeper than its limit.
struct WriteError {
    std::string message;
    friend bool operator==(const WriteError&, const WriteError&) = default;
};

}  // namespace gf::notation
