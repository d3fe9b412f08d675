// The real program under Xvfb from a save that the editor could never have made: the level "floor"
// solved with a chain of 20,000 nodes (whose preview, one statement per node, once held the start for
// minutes) and "yinput" with the longest chain the editor allows. The big graph is refused with a line
// and the file left as it is, "Continue" reaches the level select within seconds, and SIGTERM or
// SIGINT end the program promptly, also in the middle of the map's first, heaviest frame.
#include "app_harness.h"
#include "support/app_view.h"
#include "support/save_folder.h"
#include "support/saved_game_window.h"
#include "support/stored_graph_text.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

namespace gf::app::test {
namespace {

using namespace std::chrono_literals;

// The map's first frame on lavapipe builds the pipelines of the whole level select; on a busy
// machine that takes several seconds (some 11 s at a load of 20), while 20,000 nodes never finished.
constexpr auto kLevelSelectWithin = 30s;
// The loop ends after the frame it is on, or the process ends by the signal two seconds after it.
constexpr auto kEndWithin = 5s;

class HostileSaveWindowTest : public gf::test::SavedGameWindowTest {
  protected:
    void SetUp() override {
        save_text_ =
            "(level_progress:{\"floor\":(time:(secs:3,nanos:0),active_nodes:20001)},solutions:{"
            "\"floor\":" +
            gf::test::chain_graph_text(20000) + ",\"yinput\":" + gf::test::chain_graph_text(255) +
            "},unlocked:[\"floor\",\"yinput\"],character_name:\"Pip\",unlocked_dialogues:[],"
            "seen_dialogues:[])";
        // The fonts and the data folder as for any saved game, then the save replaced by the hostile one.
        save(PlayerProgress::create("Pip"));
        if (HasFatalFailure())
            return;
        save_path_ = progress_save_path(std::string(game::kProfile)).value();
        gf::test::write_file(save_path_, save_text_);
        launch(1920, 1080);
    }

    void click_continue() {
        const Vec2 at = continue_button(text_, {1920, 1080});
        xdotool({"mousemove", "--sync", px(at.x), px(at.y), "click", "1"});
    }

    // The program ends within kEndWithin of `signal`: with status 0 when its loop ended, or by the
    // signal itself when the frame it was on outlasted the grace.
    void expect_prompt_end_on(int signal) {
        ASSERT_EQ(::kill(program_->pid(), signal), 0);
        int by_signal = 0;
        auto status = program_->wait(kEndWithin, &by_signal);
        ASSERT_TRUE(status || by_signal == signal)
            << "still running " << kEndWithin.count()
            << " s after the signal; stderr: " << program_->standard_error();
        if (status) {
            EXPECT_EQ(*status, 0) << program_->standard_error();
        }
        EXPECT_EQ(gf::test::read_file(save_path_), save_text_) << "the save is left as it was";
    }

    std::string save_text_;
    std::filesystem::path save_path_;
};

TEST_F(HostileSaveWindowTest, ContinueReachesTheLevelSelectInSecondsAndSigtermEndsIt) {
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(
        game_.wait_for_output("Not loading the saved graph of level \"floor\": it has 20001 nodes where "
                              "the editor holds at most 4080; its saved solution and map preview are left "
                              "out, the level opens on its own graph, and the next save drops it",
                              5s))
        << program_->standard_output();
    click_continue();
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_TRUE(game_.wait_for_log("level select presented", kLevelSelectWithin))
        << "stderr: " << program_->standard_error();
    std::cout << "level select presented "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       clicked)
                     .count()
              << " ms after the click\n";
    EXPECT_EQ(program_->standard_output().find("\"yinput\""), std::string::npos)
        << "the longest chain the editor allows loads";
    expect_prompt_end_on(SIGTERM);
    const std::string errors = program_->standard_error();
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("alidation"), std::string::npos) << errors;
}

TEST_F(HostileSaveWindowTest, SigintInTheMapsFirstFrameEndsIt) {
    if (HasFatalFailure())
        return;
    click_continue();
    // The game is built; the next frame, the map's first, builds the pipelines of the whole level
    // select, and the signal comes in the middle of it.
    ASSERT_TRUE(game_.wait_for_log("game started from the saved progress", kLevelSelectWithin))
        << "stderr: " << program_->standard_error();
    ASSERT_EQ(program_->standard_error().find("level select presented"), std::string::npos)
        << "the map's first frame was presented before the signal could be sent";
    expect_prompt_end_on(SIGINT);
}

}  // namespace
}  // namespace gf::app::test
