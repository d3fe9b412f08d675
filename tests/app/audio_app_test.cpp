// The application with the real mixer on SDL's dummy driver: two presses of "New game" start the music
// once and say so once.
#include "app_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gf::app::test {
namespace {

TEST(AppAudioTest, NewGameTwiceOnTheDummyDriverPlaysTheMusicOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Harness h;
    h.services.open_audio = [] { return audio::Audio::create(); };
    Glimmerfen& app = h.boot();
    ASSERT_TRUE(app.audio) << (h.console.lines.empty() ? "" : h.console.lines[0]);
    h.send(message::NewGame{});
    h.send(message::NewGame{});
    EXPECT_EQ(h.console.lines, std::vector<std::string>{"Playin' some tunes!"});
}

TEST(AppAudioTest, ADriverThatCannotOpenIsOneSoundErrorAndTheGameGoesOn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Harness h;
    h.services.open_audio = [] { return audio::Audio::create(); };
    Glimmerfen& app = h.boot();
    EXPECT_FALSE(app.audio);
    ASSERT_EQ(h.console.lines.size(), 1u);
    EXPECT_EQ(h.console.lines[0].rfind("Sound error: ", 0), 0u) << h.console.lines[0];
    h.send(message::NewGame{});
    h.send(message::NewGame{});
    EXPECT_TRUE(app.intro);
    EXPECT_EQ(h.console.lines.size(), 1u);
}

}  // namespace
}  // namespace gf::app::test
