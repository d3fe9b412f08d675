// The intro's clock and the typed name, as the application keeps them while the intro and the naming
// prompt run (the intro module's own record).
#pragma once

#include "intro/intro_state.h"

namespace gf::app {

using IntroState = intro::IntroState;

}  // namespace gf::app
