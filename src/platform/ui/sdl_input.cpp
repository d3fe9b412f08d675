/*
 * Turns a batch of SDL events into the layer's `Event` values and keeps the mouse cursors.
 * `translate_events` walks the batch by index so that a key press can absorb the text event right
 * behind it. It maps keys, modifiers and buttons through the helpers above it, and SDL events it
 * has no case for produce nothing. `CursorSet` creates each cursor the first time `show` asks for
 * it, from SDL's system set or from hand art drawn into a surface here. It caches each by its
 * `MouseCursor` value and frees them all when destroyed.
 */
#include "platform/ui/sdl_input.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>

namespace gf::ui {

namespace {

// Left and right variants of Shift, Control, Alt and the logo key each map to one named key;
// keypad Enter counts as Enter.
NamedKey named_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return NamedKey::Enter;
        case SDLK_SPACE:
            return NamedKey::Space;
        case SDLK_BACKSPACE:
            return NamedKey::Backspace;
        case SDLK_DELETE:
            return NamedKey::Delete;
        case SDLK_ESCAPE:
            return NamedKey::Escape;
        case SDLK_TAB:
            return NamedKey::Tab;
        case SDLK_LEFT:
            return NamedKey::ArrowLeft;
        case SDLK_RIGHT:
            return NamedKey::ArrowRight;
        case SDLK_UP:
            return NamedKey::ArrowUp;
        case SDLK_DOWN:
            return NamedKey::ArrowDown;
        case SDLK_HOME:
            return NamedKey::Home;
        case SDLK_END:
            return NamedKey::End;
        case SDLK_PAGEUP:
            return NamedKey::PageUp;
        case SDLK_PAGEDOWN:
            return NamedKey::PageDown;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return NamedKey::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return NamedKey::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return NamedKey::Alt;
        case SDLK_LGUI:
        case SDLK_RGUI:
            return NamedKey::Super;
        default:
            break;
    }
    // SDL's F1 to F12 keycodes are consecutive, and `NamedKey::F1` onward must be too: SDLK_F5
    // gives F1 plus 4.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (key - SDLK_F1));
    // Keycodes below the scancode mask are the characters the keys type.
    if ((key & SDLK_SCANCODE_MASK) == 0 && key >= 0x20)
        return NamedKey::Character;
    // Keycodes below 0x20 that no case above names, and scancode-masked keys not listed, end here.
    return NamedKey::Unidentified;
}

// Each KMOD_ mask covers both the left and the right key, so either side sets the flag.
Modifiers modifiers(Uint16 mod) {
    return {.shift = (mod & KMOD_SHIFT) != 0,
            .control = (mod & KMOD_CTRL) != 0,
            .alt = (mod & KMOD_ALT) != 0,
            .logo = (mod & KMOD_GUI) != 0};
}

// Extra buttons such as X1 and X2 become Other.
MouseButton mouse_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return MouseButton::Other;
    }
}

}  // namespace

void translate_events(std::span<const SDL_Event> sdl, std::vector<Event>& out) {
    // An index rather than a range loop, since a key press may consume the following event with
    // `++i`.
    for (std::size_t i = 0; i < sdl.size(); ++i) {
        const SDL_Event& e = sdl[i];
        switch (e.type) {
            // SDL_QUIT and a window close both become CloseRequested, so a batch holding both
            // yields two.
            case SDL_QUIT:
                out.emplace_back(WindowEvent{window_event::CloseRequested{}});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.emplace_back(WindowEvent{window_event::Resized{
                            {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)}}});
                        break;
                    // Five different SDL window events produce the same Exposed event, so
                    // consumers cannot tell them apart.
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        out.emplace_back(WindowEvent{window_event::Exposed{}});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.emplace_back(WindowEvent{window_event::Focused{}});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.emplace_back(WindowEvent{window_event::Unfocused{}});
                        break;
                    // The cursor leaving the window arrives as a window event but is reported as a
                    // mouse event.
                    case SDL_WINDOWEVENT_LEAVE:
                        out.emplace_back(MouseEvent{mouse::CursorLeft{}});
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        out.emplace_back(WindowEvent{window_event::CloseRequested{}});
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                out.emplace_back(MouseEvent{
                    mouse::CursorMoved{{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}}});
                break;
            case SDL_MOUSEBUTTONDOWN:
                out.emplace_back(MouseEvent{mouse::ButtonPressed{mouse_button(e.button.button)}});
                break;
            case SDL_MOUSEBUTTONUP:
                out.emplace_back(MouseEvent{mouse::ButtonReleased{mouse_button(e.button.button)}});
                break;
            case SDL_MOUSEWHEEL: {
                // With a flipped wheel SDL reports both axes negated, so multiplying by -1
                // restores the usual direction. The precise fields keep fractional steps.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                out.emplace_back(MouseEvent{mouse::WheelScrolled{
                    {WheelDelta::Unit::Lines, e.wheel.preciseX * flip, e.wheel.preciseY * flip}}});
                break;
            }
            case SDL_KEYDOWN: {
                keyboard::KeyPressed press{named_key(e.key.keysym.sym), modifiers(e.key.keysym.mod), {}};
                // The text this press typed comes as the next event. Keys such as Enter or Backspace type
                // nothing, so text after them came from elsewhere (a composed character).
                bool types = press.key == NamedKey::Character || press.key == NamedKey::Space ||
                             press.key == NamedKey::Unidentified;
                // The text must be the very next event in this same span. If the batch ends
                // between the two, the text starts the next batch and is reported alone. For
                // example, typing a gives KEYDOWN a then TEXTINPUT "a", which become one Character
                // press with text "a".
                if (types && i + 1 < sdl.size() && sdl[i + 1].type == SDL_TEXTINPUT) {
                    press.text = sdl[i + 1].text.text;
                    ++i;
                }
                out.emplace_back(KeyboardEvent{std::move(press)});
                break;
            }
            case SDL_TEXTINPUT:
                // Text with no press in front of it carries no modifiers.
                out.emplace_back(
                    KeyboardEvent{keyboard::KeyPressed{NamedKey::Unidentified, {}, e.text.text}});
                break;
            case SDL_KEYUP:
                out.emplace_back(KeyboardEvent{
                    keyboard::KeyReleased{named_key(e.key.keysym.sym), modifiers(e.key.keysym.mod)}});
                break;
            default:
                break;
        }
    }
}

namespace {

// 16 by 16 hands: '#' outline, '.' fill, anything else clear. The hot spot is the palm's centre.
constexpr std::array<const char*, 16> kOpenHand{
    "      ##        ", "   ## #..###    ", "  #..##..#..#   ", "  #..##..#..# # ",
    "   #..#..#..##.#", "   #..#..#..#..#", " ## #.......#..#", "#..##..........#",
    "#...#.........# ", " #............# ", "  #...........# ", "  #..........#  ",
    "   #.........#  ", "    #.......#   ", "     #......#   ", "     #......#   ",
};
constexpr std::array<const char*, 16> kClosedHand{
    "                ", "                ", "                ", "    ## ## ##    ",
    "   #..#..#..##  ", "   #........#.# ", "    #.........# ", "   ##.........# ",
    "  #...........# ", "  #...........# ", "  #..........#  ", "   #.........#  ",
    "    #.......#   ", "     #......#   ", "     #......#   ", "                ",
};

// Each art cell becomes a kScale by kScale block, so pixel row y reads `art[y / 2]`, and every row
// string must hold at least 16 characters. For example, pixel (5, 3) takes `art[1][2]`. Returns
// null if the surface or the cursor cannot be made.
SDL_Cursor* drawn_cursor(const std::array<const char*, 16>& art) {
    constexpr int kScale = 2;  // 32 by 32 pixels
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 16 * kScale, 16 * kScale, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    // `pitch` is in bytes and each ARGB8888 pixel takes four, so this is the row stride in pixels,
    // which may exceed the width.
    int pitch = surface->pitch / 4;
    for (int y = 0; y < 16 * kScale; ++y) {
        for (int x = 0; x < 16 * kScale; ++x) {
            char c = art[static_cast<std::size_t>(y / kScale)][x / kScale];
            // '#' is opaque black, '.' opaque white, anything else fully transparent.
            pixels[y * pitch + x] = c == '#' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0;
        }
    }
    // The hot spot (16, 18) is art cell (8, 9) scaled by two.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, 8 * kScale, 9 * kScale);
    SDL_FreeSurface(surface);
    return cursor;
}

}  // namespace

CursorSet::~CursorSet() {
    // Slots never shown, or whose creation failed, stay null and are skipped.
    for (void*& cursor : cursors_) {
        if (cursor != nullptr)
            SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    }
}

void CursorSet::show(MouseCursor cursor) {
    if (cursor == MouseCursor::None)
        cursor = MouseCursor::Arrow;
    // `any_shown_` keeps the first call from being skipped. `shown_` starts at None, and None is
    // never stored since it becomes Arrow above.
    if (any_shown_ && cursor == shown_)
        return;
    // The enum value indexes `cursors_`, which has nine slots, so `MouseCursor` values must stay
    // below 9.
    auto index = static_cast<std::size_t>(cursor);
    if (cursors_[index] == nullptr) {
        switch (cursor) {
            case MouseCursor::Grab:
                cursors_[index] = drawn_cursor(kOpenHand);
                break;
            case MouseCursor::Grabbing:
                cursors_[index] = drawn_cursor(kClosedHand);
                break;
            default: {
                // Arrow, and any cursor not tested below, get SDL's arrow.
                SDL_SystemCursor system = SDL_SYSTEM_CURSOR_ARROW;
                if (cursor == MouseCursor::Pointer)
                    system = SDL_SYSTEM_CURSOR_HAND;
                if (cursor == MouseCursor::Crosshair)
                    system = SDL_SYSTEM_CURSOR_CROSSHAIR;
                if (cursor == MouseCursor::Text)
                    system = SDL_SYSTEM_CURSOR_IBEAM;
                if (cursor == MouseCursor::ResizingHorizontally)
                    system = SDL_SYSTEM_CURSOR_SIZEWE;
                if (cursor == MouseCursor::NotAllowed)
                    system = SDL_SYSTEM_CURSOR_NO;
                cursors_[index] = SDL_CreateSystemCursor(system);
                break;
            }
        }
    }
    // If creation failed, nothing changes on screen, yet `shown_` is still updated. Showing the
    // same cursor again then returns early instead of retrying; choosing another first and coming
    // back retries.
    if (cursors_[index] != nullptr)
        SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[index]));
    shown_ = cursor;
    any_shown_ = true;
}

}  // namespace gf::ui
