// A span of time as the game stores it: whole seconds and the nanoseconds beyond them, written
// `(secs:3,nanos:500000000)`. Reading takes both fields in any order, refuses unknown ones, and
// carries nanoseconds of a billion or more into the seconds.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

#include "notation/describe.h"
#include "notation/parser.h"
#include "notation/write.h"

namespace gf {

struct Duration {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;  // 0 to 999,999,999

    static Duration from_millis(std::uint64_t millis) {
        return {millis / 1000, static_cast<std::uint32_t>(millis % 1000) * 1'000'000u};
    }
    // Saturates at the longest span std::chrono::nanoseconds can hold.
    std::chrono::nanoseconds to_chrono() const;
    static Duration from_chrono(std::chrono::nanoseconds span);

    friend auto operator<=>(const Duration&, const Duration&) = default;
};

}  // namespace gf

namespace gf::notation {

template <>
struct Description<Duration> {
    static constexpr bool custom = true;
    static ReadResult<Duration> read(Parser& p);
    static WriteStatus write(Writer& w, const Duration& value);
};

}  // namespace gf::notation
