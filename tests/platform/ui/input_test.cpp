// SDL's events in the layer's terms: a typed character arrives once (key and text joined), text alone
// still arrives, named keys keep their names, and the window system's word that the picture is lost
// arrives as one event.
#include "platform/ui/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace gf::ui {
namespace {

SDL_Event key_down(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}
SDL_Event key_up(SDL_Keycode key) {
    SDL_Event e = key_down(key);
    e.type = SDL_KEYUP;
    return e;
}
SDL_Event text_input(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

struct Expected {
    NamedKey key;
    std::string text;
};

std::vector<Expected> presses(const std::vector<Event>& events) {
    std::vector<Expected> out;
    for (const Event& event : events) {
        if (const auto* k = std::get_if<KeyboardEvent>(&event)) {
            if (const auto* p = std::get_if<keyboard::KeyPressed>(k))
                out.push_back({p->key, p->text});
        }
    }
    return out;
}

TEST(SdlInputTest, EachTypedCharacterArrivesOnceWithItsKey) {
    std::vector<SDL_Event> sdl{key_down(SDLK_a),     text_input("a"),          key_up(SDLK_a),
                               key_down(SDLK_SPACE), text_input(" "),          key_up(SDLK_SPACE),
                               key_down(SDLK_F11),   key_down(SDLK_BACKSPACE), text_input("\xC3\xA9"),
                               key_down(SDLK_RETURN)};
    std::vector<Event> events;
    translate_events(sdl, events);
    auto got = presses(events);
    ASSERT_EQ(got.size(), 6u);
    std::vector<Expected> want{{NamedKey::Character, "a"},    {NamedKey::Space, " "},
                               {NamedKey::F11, ""},           {NamedKey::Backspace, ""},
                               {NamedKey::Unidentified, "é"}, {NamedKey::Enter, ""}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
    EXPECT_EQ(events.size(), 8u) << "two releases besides the presses";
}

TEST(SdlInputTest, MouseAndWindowEventsKeepTheirMeaning) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 34;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_MIDDLE;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<Event> events;
    translate_events(std::vector<SDL_Event>{motion, press, wheel, quit}, events);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(std::get<mouse::CursorMoved>(std::get<MouseEvent>(events[0])).position, (Vec2{12, 34}));
    EXPECT_EQ(std::get<mouse::ButtonPressed>(std::get<MouseEvent>(events[1])).button, MouseButton::Middle);
    EXPECT_EQ(std::get<mouse::WheelScrolled>(std::get<MouseEvent>(events[2])).delta,
              (WheelDelta{WheelDelta::Unit::Lines, 0, 1.5f}));
    EXPECT_TRUE(std::holds_alternative<window_event::CloseRequested>(std::get<WindowEvent>(events[3])));
}

// With no compositor nothing keeps a copy of the window's picture: each of these says that what it
// showed may be gone, and must reach the runner as an event (every event wants a frame). Hidden and
// minimised windows show nothing, so there is nothing to draw for those.
TEST(SdlInputTest, EveryWindowEventThatLosesThePictureBecomesExposed) {
    struct Case {
        const char* what;
        SDL_WindowEventID sdl;
        bool exposed;
    };
    const Case cases[] = {
        {"exposed", SDL_WINDOWEVENT_EXPOSED, true},
        {"shown", SDL_WINDOWEVENT_SHOWN, true},
        {"restored", SDL_WINDOWEVENT_RESTORED, true},
        {"maximised", SDL_WINDOWEVENT_MAXIMIZED, true},
        {"on another display", SDL_WINDOWEVENT_DISPLAY_CHANGED, true},
        {"hidden", SDL_WINDOWEVENT_HIDDEN, false},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(c.sdl);
        std::vector<Event> events;
        translate_events(std::vector<SDL_Event>{e}, events);
        if (!c.exposed) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        EXPECT_EQ(events.size(), 1u);
        const auto* window = events.empty() ? nullptr : std::get_if<WindowEvent>(&events[0]);
        EXPECT_TRUE(window != nullptr && std::holds_alternative<window_event::Exposed>(*window));
    }
}

}  // namespace
}  // namespace gf::ui
