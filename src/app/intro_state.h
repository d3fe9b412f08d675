// The intro's clock and the typed name: what the application keeps while the intro and the naming
// prompt run. A stand-in for the intro screen, which replaces this file and `intro_view` when it
// lands; until then the intro shows as a black window and its phases advance exactly as they will.
#pragma once

#include "platform/ui/clock.h"

#include <cstdint>
#include <string>

namespace gf::app {

struct IntroState {
    std::string typed_name = "rodedad";
    ui::Instant started_at;
    ui::Instant phase_started_at;
    // 1 first story passage, 2 naming prompt, 3 second passage with the title, 4 fade to the game.
    std::uint8_t phase = 1;

    static IntroState begin(ui::Instant now) { return {"rodedad", now, now, 1}; }
};

}  // namespace gf::app
