/*
 * Finds the largest 16:9 area inside a window, flooring the derived side to whole pixels.
 */
#include "intro/intro_view.h"

namespace gf::intro {

Size letterbox(float width, float height) {
    constexpr float wide = 16.0f / 9.0f;
    if (width / height > wide)
        return {std::floor(wide * height), height};
    return {width, std::floor(0.5625f * width)};
}

}  // namespace gf::intro
