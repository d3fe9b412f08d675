/*
 * Derives a button's background and text colour from the palette according to its style and
 * status. Text buttons get no background and only scale the text's alpha; other styles pick a base
 * colour and white or palette text, then shift the base by status, lighter when hovered, darker
 * when pressed and half-transparent when disabled.
 */
#include "platform/ui/theme.h"

#include <algorithm>

namespace gf::ui {

namespace {

// Linear interpolation on each channel, alpha included; t = 0 gives a, t = 1 gives b.
Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The target keeps c's alpha, so only the colour moves. A channel of 0.5 lightened by 0.15 becomes
// 0.575.
Colour lighter(Colour c, float amount) {
    return mix(c, Colour::white().with_alpha(c.a), amount);
}
Colour darker(Colour c, float amount) {
    return mix(c, Colour::black().with_alpha(c.a), amount);
}

}  // namespace

const Palette& palette() {
    // A function-local static, built once on first use and shared by every caller.
    static const Palette kPalette;
    return kPalette;
}

ButtonAppearance button_appearance(const Palette& palette, ButtonStyle style, ButtonStatus status) {
    ButtonAppearance appearance;
    if (style == ButtonStyle::Text) {
        appearance.background = std::nullopt;
        appearance.text_colour = palette.text;
        if (status == ButtonStatus::Hovered)
            appearance.text_colour.a *= 0.8f;
        if (status == ButtonStatus::Disabled)
            appearance.text_colour.a *= 0.5f;
        return appearance;
    }
    Colour base;
    switch (style) {
        case ButtonStyle::Primary:
            base = palette.primary;
            appearance.text_colour = Colour::white();
            break;
        case ButtonStyle::Danger:
            base = palette.danger;
            appearance.text_colour = Colour::white();
            break;
        // Reached only by Secondary, since Text returned above.
        default:
            base = lighter(palette.background, 0.12f);
            appearance.text_colour = palette.text;
            break;
    }
    switch (status) {
        case ButtonStatus::Active:
            appearance.background = base;
            break;
        case ButtonStatus::Hovered:
            appearance.background = lighter(base, 0.15f);
            break;
        case ButtonStatus::Pressed:
            appearance.background = darker(base, 0.15f);
            break;
        case ButtonStatus::Disabled:
            appearance.background = base.with_alpha(base.a * 0.5f);
            appearance.text_colour.a *= 0.5f;
            break;
    }
    return appearance;
}

}  // namespace gf::ui
