// The tape label texture: four strips of pale label paper with a word written on each in dark ink
// (layout in tape_label_layout.h). Grey in all three colour channels, alpha 255.
#pragma once

#include <vector>

#include "glyph_outline.h"

namespace gf::textures {

// An RGBA image of TAPE_LABEL_SIZE squared texels, row-major.
std::vector<unsigned char> tape_label_image(const Font& font);

}  // namespace gf::textures
