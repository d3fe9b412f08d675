// Window tests that start the game from a save: the progress written as the profile's save into a data
// folder of the test's own (this process's XDG_DATA_HOME too, so the test reads what the game saves),
// the game's fonts for laying out what the program lays out, the game launched on that folder, and
// the clean end every such test asks for.
#pragma once

#include "game/game.h"
#include "game/progress/progress.h"
#include "platform/ui/test_fonts.h"
#include "platform/ui/text_system.h"
#include "support/game_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace gf::test {

class SavedGameWindowTest : public ::testing::Test {
  protected:
    // The save and the fonts; the caller checks HasFatalFailure().
    void save(const PlayerProgress& progress) {
        ::setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        ASSERT_TRUE(save_progress(progress, std::string(game::kProfile)));
        ASSERT_EQ(load_game_fonts(text_), "");
    }

    void launch(int width, int height) {
        game_.launch({.width = width, .height = height, .data_home = data_.path()});
        if (HasFatalFailure())
            return;
        program_ = &game_.program();
        window_ = game_.window();
    }

    template <typename F>
    bool wait_for(F done, std::chrono::milliseconds limit) {
        return poll_until(done, limit);
    }

    void xdotool(std::vector<std::string> arguments) { game_.xdotool(std::move(arguments)); }
    static std::string px(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

    // Escape ends the program with status 0, and it never logged an error-level line or a GPU
    // validation error.
    void expect_clean_end_on_escape() {
        xdotool({"key", "--window", window_, "Escape"});
        auto status = program_->wait(std::chrono::seconds(60));
        ASSERT_TRUE(status) << "after Escape the game " << program_->describe_end()
                            << "; stderr: " << program_->standard_error();
        EXPECT_EQ(*status, 0);
        const std::string errors = program_->standard_error();
        EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("alidation"), std::string::npos) << errors;
    }

    TempDir data_;
    ui::TextSystem text_;
    GameWindow game_;
    ChildProcess* program_ = nullptr;
    std::string window_;
};

}  // namespace gf::test
