/*
 * Returns the service origin held in GLIMMERFEN_SCORLOOM_ORIGIN.
 */
#include "scorloom/https.h"

namespace gf::scorloom {

std::string ServiceSettings::default_origin() {
    return GLIMMERFEN_SCORLOOM_ORIGIN;
}

}  // namespace gf::scorloom
