#include "automaton/automaton.h"

#include <cmath>
#include <limits>

namespace gf {

std::uint8_t brightness_byte(float brightness) {
    const float scaled = brightness * 255.0f;
    // Written so that NaN fails both comparisons and lands on 0.
    if (!(scaled > 0.0f))
        return 0;
    if (!(scaled < 255.0f))
        return 255;
    return static_cast<std::uint8_t>(scaled);
}

std::int32_t saturating_i32(float value) {
    if (std::isnan(value))
        return 0;
    // 2^31 is exactly representable; every float below it truncates into range.
    if (value >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

AutomatonMove Automaton::step(const Neighbourhood& around) {
    const bool facing_right = direction == 0;
    const int h = facing_right ? 1 : -1;
    const bool centre = is_free(around.at(0, 0));
    const bool ahead = is_free(around.at(h, 0));
    const bool above = is_free(around.at(0, 1));
    const bool below = is_free(around.at(0, -1));
    const bool ahead_above = is_free(around.at(h, 1));
    const bool ahead_below = is_free(around.at(h, -1));

    const auto move = [facing_right](int dx, int dy, MoveKind kind) {
        return AutomatonMove{dx, dy, kind, facing_right};
    };

    if (centre) {
        if (below)
            return move(0, -1, MoveKind::Fall);
        if (ahead) {
            // Ground drops away ahead: step down into it in one diagonal move, else walk on.
            if (ahead_below)
                return move(h, -1, MoveKind::Diagonal);
            return move(h, 0, MoveKind::Walk);
        }
        if (ahead_above)
            return move(h, 1, MoveKind::Diagonal);
        if (ahead_below)
            return move(0, 0, MoveKind::Stay);
        // Walled in ahead and underfoot: turn round.
        direction = facing_right ? 1 : 0;
        return move(0, 0, MoveKind::Stay);
    }
    // Inside solid ground: climb out ahead when that way is open, else straight up, else wait.
    if (!ahead && !below && ahead_above)
        return move(h, 1, MoveKind::Diagonal);
    if (above)
        return move(0, 1, MoveKind::Rise);
    return move(0, 0, MoveKind::Stay);
}

}  // namespace gf
