// The theme: the palette that button and container styles are drawn from.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <optional>

namespace gf::ui {

struct Palette {
    Colour background{0.125f, 0.129f, 0.141f, 1};
    Colour text{0.9f, 0.9f, 0.9f, 1};
    Colour primary{0.369f, 0.486f, 0.886f, 1};
    Colour danger{0.765f, 0.259f, 0.247f, 1};
};

enum class ButtonStyle : std::uint8_t {
    Primary,    // the accent colour
    Secondary,  // plain, from the background's shades
    Danger,
    Text,  // a link: no background, only text
};

enum class ButtonStatus : std::uint8_t { Active, Hovered, Pressed, Disabled };

struct ButtonAppearance {
    std::optional<Colour> background;
    Colour text_colour = Colour::white();
    float radius = 2;
};

ButtonAppearance button_appearance(const Palette& palette, ButtonStyle style, ButtonStatus status);

// The theme's palette for the whole program.
const Palette& palette();

}  // namespace gf::ui
