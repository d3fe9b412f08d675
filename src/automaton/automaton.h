// The walker's rule: the character moves over the player's picture as over a terrain of cells, one cell
// per pixel of the scene at its current resolution. `Neighbourhood::sample` reads the 3 by 3 cells around
// the character from a brightness function handed to it (the player's graph on the processor), and
// `Automaton::step` turns those nine bytes into one move.
//
// Nothing here fails: every conversion that could be undefined (a NaN or out-of-range brightness, a
// resolution that is not a whole number, a cell at the edge of the 32-bit range) has a stated result.
// The fixed-step advance and the step history live in automaton_walker.h and automaton_history.h.
#pragma once

#include <array>
#include <cstdint>

namespace gf {

// The byte of a cell: brightness · 255, clamped to 0..255 and truncated; NaN reads as 0.
std::uint8_t brightness_byte(float brightness);

// A float converted to a signed 32-bit integer the way cell coordinates need it: truncated towards zero,
// saturating at the ends of the range, NaN giving 0.
std::int32_t saturating_i32(float value);

// Cell coordinate arithmetic that sticks at the ends of the 32-bit range instead of wrapping.
std::int32_t saturating_add(std::int32_t a, std::int32_t b);

enum class MoveKind : std::uint8_t {
    Walk = 0,
    Fall = 1,
    Rise = 2,
    Diagonal = 3,
    Stay = 4,
};

struct AutomatonMove {
    std::int32_t dx = 0;
    std::int32_t dy = 0;  // +1 is up
    MoveKind kind = MoveKind::Stay;
    // The heading the move was decided with; a turn made by this move shows from the next one on.
    bool facing_right = true;
    friend bool operator==(const AutomatonMove&, const AutomatonMove&) = default;
};

// The cells around the walker, row by row: row 0 is the row above (y + 1), row 1 the walker's own row,
// row 2 the row below; columns are x − 1, x, x + 1. Cells outside the scene read as 255.
struct Neighbourhood {
    static constexpr std::uint8_t kOutside = 255;

    std::array<std::uint8_t, 9> cells{};

    // The cell at offset (dx, dy) from the walker, each −1, 0 or +1, with +dy up.
    std::uint8_t at(int dx, int dy) const { return cells[static_cast<std::size_t>((1 - dy) * 3 + (dx + 1))]; }

    // Samples the nine cells around (x, y) at time t for a scene of `resolution` cells per side.
    // `brightness(x, y, t)` gives the picture's value at scene position (x, y) in 0..1; it is called once
    // per cell inside the scene, at the cell's lower-left corner (i / resolution, j / resolution).
    template <typename Brightness>
    static Neighbourhood sample(Brightness&& brightness, std::int32_t x, std::int32_t y, float t,
                                float resolution);
};

struct Automaton {
    // 0: heading towards +x; 1: towards −x.
    std::uint8_t direction = 0;
    std::uint8_t polarity = 1;
    std::uint8_t threshold = 128;

    // A cell is open space when (byte ≥ threshold) differs from the polarity. At the run's start values
    // dark cells are open and bright cells (and the outside) are solid ground.
    bool is_free(std::uint8_t cell) const { return static_cast<std::uint8_t>(cell >= threshold) != polarity; }

    // One move from the cells around the walker; may turn the walker round.
    AutomatonMove step(const Neighbourhood& around);

    friend bool operator==(const Automaton&, const Automaton&) = default;
};

template <typename Brightness>
Neighbourhood Neighbourhood::sample(Brightness&& brightness, std::int32_t x, std::int32_t y, float t,
                                    float resolution) {
    const std::int64_t side = saturating_i32(resolution);
    Neighbourhood around;
    for (int row = 0; row < 3; ++row) {
        // Widened so that the cells beside a walker at the end of the 32-bit range do not wrap.
        const std::int64_t cy = static_cast<std::int64_t>(y) + 1 - row;
        for (int column = 0; column < 3; ++column) {
            const std::int64_t cx = static_cast<std::int64_t>(x) - 1 + column;
            std::uint8_t byte = kOutside;
            if (cx >= 0 && cx < side && cy >= 0 && cy < side) {
                byte = brightness_byte(
                    brightness(static_cast<float>(cx) / resolution, static_cast<float>(cy) / resolution, t));
            }
            around.cells[static_cast<std::size_t>(row * 3 + column)] = byte;
        }
    }
    return around;
}

}  // namespace gf
