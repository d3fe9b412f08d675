// SDL's events in the layer's terms. A key press and the text event SDL sends right after it become
// one press carrying that text, so every typed character arrives exactly once; text that arrives alone
// (a composed character) is a press of no named key with its text.
#pragma once

#include "platform/ui/event.h"

#include <span>
#include <vector>

union SDL_Event;

namespace gf::ui {

// Appends the events for `sdl` (in order) to `out`.
void translate_events(std::span<const SDL_Event> sdl, std::vector<Event>& out);

// The mouse cursors, made on first use; the open and closed hands are drawn here (SDL has none).
class CursorSet {
  public:
    CursorSet() = default;
    ~CursorSet();
    CursorSet(const CursorSet&) = delete;
    CursorSet& operator=(const CursorSet&) = delete;
    // Shows the cursor; None shows the arrow. Does nothing when it is already shown.
    void show(MouseCursor cursor);

  private:
    void* cursors_[9] = {};  // SDL_Cursor*, by MouseCursor
    MouseCursor shown_ = MouseCursor::None;
    bool any_shown_ = false;
};

}  // namespace gf::ui
