// The intro's texts and the naming prompt: the story lines of the two passages on their timings, the
// prompt with the edited name and its blinking cursor, the title typed in letter by letter, and the
// editing of the name by key presses.
//
//   gf::intro::draw_intro_text(canvas, intro, buffer, now, letters);       // each frame, phases 1 to 3
//   auto outcome = gf::intro::edit_name(intro.phase, buffer, event);       // each key press
//   if (outcome.entered) publish NameEntered with *outcome.entered
//
// Positions and sizes are given for a 1080-pixel-high canvas and scaled by its height / 1080. The
// story lines are the tutorial's screen texts in the intro's face (white, no box, anchored top-left,
// margin 0), timed from the phase's start. The name holds at most 16 bytes before an insertion; only
// key presses in phase 2 edit it, and nothing typed can make it invalid UTF-8.
#pragma once

#include "base/vec2.h"
#include "game/dialogue/text_canvas.h"
#include "game/tutorial/text_reveal.h"
#include "intro/intro_state.h"
#include "platform/ui/event.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gf::intro {

using std::chrono::milliseconds;

struct StoryLine {
    std::string_view text;
    milliseconds shown_from;
    milliseconds fades_from;
    // Top-left corner on a 1080-pixel-high canvas.
    Vec2 position;
};

// The first passage, before the prompt.
inline constexpr std::array<StoryLine, 3> kFirstPassageLines{{
    {"deep in the fen, copper threads rise toward the glow",
     milliseconds(200),
     milliseconds(5000),
     {192, 216}},
    {"and something stirs here", milliseconds(2100), milliseconds(5200), {1152, 266}},
    {"a small one wakes.", milliseconds(6000), milliseconds(7700), {768, 756}},
}};

// The second passage; its first line names the character ("{}" takes the typed name).
inline constexpr std::string_view kNamedLineTemplate = "{} woke among the glowing reeds.";
inline constexpr std::array<StoryLine, 3> kSecondPassageLines{{
    {kNamedLineTemplate, milliseconds(2500), milliseconds(8500), {192, 696}},
    {"where every path is drawn by a thought,", milliseconds(4000), milliseconds(8700), {249.6f, 726}},
    {"and the fen she walks is the", milliseconds(5200), milliseconds(8900), {576, 756}},
}};

inline constexpr std::string_view kPrompt = "give her a name?";
inline constexpr Vec2 kPromptPosition{576, 662};
inline constexpr std::string_view kTitle = "glimmerfen";

// Bytes the name may hold before an insertion is refused.
inline constexpr std::size_t kNameRoom = 16;

// The named line with the name in place of its placeholder.
std::string named_line(std::string_view name);

// The title's letters shown at `t` into phase 3: none before 6.5 s, then one more every 150 ms.
std::size_t title_letters(Duration t);

// Alphas of the phase's own texts at `t` into the phase, each already raised to the power 2.2.
float name_alpha_at_prompt(Duration t);
float name_alpha_leaving(Duration t);
float title_alpha(Duration t);
// Whether the cursor shows after the name at `t` into the prompt: in the second half of every second.
bool cursor_visible(Duration t);

// Draws phase 1, 2 or 3 as it stands at `now` (phase 4 draws nothing). `buffer` is the name being
// edited; `letters` feed the scrambled words of texts still typing out.
void draw_intro_text(game::TextCanvas& canvas, const IntroState& intro, std::string_view buffer, Instant now,
                     game::LetterSource& letters);

struct EditOutcome {
    bool captured = false;
    // Enter: the name to send (possibly empty).
    std::optional<std::string> entered;
    friend bool operator==(const EditOutcome&, const EditOutcome&) = default;
};

// One event at the prompt: in phase 2 only, and key presses only. Enter sends the buffer (captured);
// Space appends one space and a key that types text appends that text whole, each only while the
// buffer is shorter than 16 bytes (so a multi-byte character may take it past 16); Backspace removes
// the last whole character. Control characters and malformed text are not taken.
EditOutcome edit_name(std::uint8_t phase, std::string& buffer, const ui::Event& event);

}  // namespace gf::intro
