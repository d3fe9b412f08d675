// Where the words sit on the tape label texture (textures/tape_label.png, 256 by 256).
//
// The texture is four strips of label paper stacked from top to bottom, each the full width and a quarter
// of the height, with one word written in its middle. A tape model maps the paper of a control to its
// strip: uv (u, v) with v = 0 at the top row of the image, as the GPU samples it.
#pragma once

#include <array>
#include <string_view>

namespace gf::textures {

struct TapeLabelStrip {
    std::string_view word;
    float v_top;     // first row of the strip, in uv
    float v_bottom;  // one past its last row, in uv
};

inline constexpr int TAPE_LABEL_SIZE = 256;

// In this order: the run control (before a run / while running), reset, and back to the level select.
inline constexpr std::array<TapeLabelStrip, 4> TAPE_LABEL_STRIPS{{
    {"start", 0.00f, 0.25f},
    {"stop", 0.25f, 0.50f},
    {"reset", 0.50f, 0.75f},
    {"levels", 0.75f, 1.00f},
}};

}  // namespace gf::textures
