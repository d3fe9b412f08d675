/*
 * Converts the stored Duration to and from std::chrono nanoseconds, and reads and writes it in the
 * notation as `(secs:N,nanos:N)`. Reading takes the two fields by name in any order and refuses
 * unknown, repeated and missing ones, then carries whole seconds out of the nanoseconds. Writing
 * emits the fixed compact form inside one nesting level.
 */
#include "notation/duration.h"

#include <limits>
#include <optional>

namespace gf {

std::chrono::nanoseconds Duration::to_chrono() const {
    constexpr auto kMax = std::numeric_limits<std::chrono::nanoseconds::rep>::max();
    // kMax / 1e9 is 9223372036, so any secs above 9223372035 saturates; at 9223372035 the product
    // plus nanos below a billion still fits in int64.
    if (secs > static_cast<std::uint64_t>(kMax / 1'000'000'000) - 1)
        return std::chrono::nanoseconds(kMax);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(secs) * 1'000'000'000 + nanos);
}

Duration Duration::from_chrono(std::chrono::nanoseconds span) {
    // Zero and negative spans both give the empty Duration, since a Duration holds no sign.
    if (span.count() <= 0)
        return {};
    auto count = static_cast<std::uint64_t>(span.count());
    return {count / 1'000'000'000, static_cast<std::uint32_t>(count % 1'000'000'000)};
}

}  // namespace gf

namespace gf::notation {

ReadResult<Duration> Description<Duration>::read(Parser& p) {
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    GF_CHECK(p.expect('(', "Expected opening `(` for struct `Duration`"));
    // Counts this record as one nesting level against the recursion limit; the matching ascend
    // follows the closing parenthesis.
    GF_CHECK(p.descend(start));
    std::optional<std::uint64_t> secs;
    std::optional<std::uint64_t> nanos;
    while (true) {
        GF_TRY(closed, p.consume(')'));
        if (closed)
            break;
        GF_CHECK(p.skip_blank());
        std::size_t name_start = p.offset();
        GF_TRY(name, p.identifier());
        std::size_t name_end = p.offset();
        if (name != "secs" && name != "nanos") {
            return Err(p.error_span(
                "No field named `" + std::string(name) + "` in `Duration`, expected `secs` or `nanos`",
                name_start, name_end));
        }
        // slot refers to whichever optional the name picked, so the duplicate check and the
        // assignment below serve both fields.
        auto& slot = name == "secs" ? secs : nanos;
        if (slot) {
            return Err(
                p.error_span("Unexpected duplicate field named `" + std::string(name) + "` in `Duration`",
                             name_start, name_end));
        }
        GF_CHECK(p.expect(':', "Expected colon"));
        // nanos is bounded by the uint32 maximum, not by a billion, so a value like 1500000000 is
        // accepted here and carried below.
        GF_TRY(value, p.unsigned_integer(name == "secs" ? std::numeric_limits<std::uint64_t>::max()
                                                        : std::numeric_limits<std::uint32_t>::max()));
        slot = value;
        GF_TRY(comma, p.consume(','));
        if (comma)
            continue;
        GF_CHECK(p.expect(')', "Expected comma"));
        break;
    }
    p.ascend();
    if (!secs)
        return Err(p.error("Unexpected missing field named `secs` in `Duration`", start));
    if (!nanos)
        return Err(p.error("Unexpected missing field named `nanos` in `Duration`", start));
    // Example: secs:3 with nanos:1500000000 gives carry 1 and reads as 4 s and 500000000 ns; the
    // check refuses a secs so near the uint64 maximum that the carry would wrap it.
    std::uint64_t carry = *nanos / 1'000'000'000;
    if (*secs > std::numeric_limits<std::uint64_t>::max() - carry) {
        return Err(p.error("overflow deserializing Duration", start));
    }
    return Duration{*secs + carry, static_cast<std::uint32_t>(*nanos % 1'000'000'000)};
}

WriteStatus Description<Duration>::write(Writer& w, const Duration& value) {
    GF_CHECK(w.descend());
    // Writes no spaces and always puts secs before nanos, a form that read accepts.
    w.raw("(secs:");
    w.unsigned_integer(value.secs);
    w.raw(",nanos:");
    w.unsigned_integer(value.nanos);
    w.raw(')');
    w.ascend();
    return Ok{};
}

}  // namespace gf::notation
