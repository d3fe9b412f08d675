// The real program under Xvfb with a preload library in front of setenv, unsetenv, putenv and clearenv
// (support/environment_writes.c): from its start through the title and "New game" into the intro, and
// Escape, nothing changes the environment while a second thread runs. By the title the signal watcher,
// the task workers (whose loads read XDG_DATA_HOME and HOME) and the GPU's threads all run; a change
// then may move the environment under one of their getenv calls, which once ended the game with a
// segfault at start.
#include "platform/ui/test_fonts.h"
#include "support/app_view.h"
#include "support/game_window.h"
#include "support/paths.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gf::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kNewGame = 3;
// Escape ends the loop after the intro's frame it is on; the exit then waits for the GPU's frames.
constexpr auto kQuitWithin = 30s;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EnvironmentWindowTest, NothingChangesTheEnvironmentOnceASecondThreadRuns) {
    const fs::path library = gf::test::binary_path("bin/libgf_environment_writes.so");
    ASSERT_TRUE(fs::exists(library)) << library;
    gf::test::TempDir data;
    gf::test::TempDir scratch;
    const fs::path record = scratch.path() / "environment-writes";
    // What the record holds, for every failure below: a line (and the stack) for each change made.
    auto recorded = [&] { return "\nchanges with more than one thread:\n" + read_text(record); };

    gf::test::GameWindow game;
    game.launch({.data_home = data.path(),  // no save: a first start
                 .extra = {{"LD_PRELOAD", library.string()},
                           {"GF_ENVIRONMENT_WRITES", record.string()},
                           {"GF_ENVIRONMENT_WRITES_STACKS", "1"}}});
    if (HasFatalFailure()) {
        ADD_FAILURE() << recorded();
        return;
    }

    ui::TextSystem text;
    const std::string error = gf::test::load_game_fonts(text);
    ASSERT_TRUE(error.empty()) << error;
    game.click_at_window(centre_of(title_item_bounds(text, false, kNewGame, {1920, 1080})));
    EXPECT_TRUE(game.wait_for_log("intro presented", 60s)) << game.program().standard_error() << recorded();

    game.keys({"Escape"});
    auto status = game.program().wait(kQuitWithin);
    ASSERT_TRUE(status) << "the program " << game.program().describe_end() << " " << kQuitWithin.count()
                        << " s after Escape; stderr: " << game.program().standard_error() << recorded();
    EXPECT_EQ(*status, 0) << game.program().standard_error();

    // The library creates the record when it loads: without it, nothing was watched.
    ASSERT_TRUE(fs::exists(record)) << "the preload library did not load; stderr: "
                                    << game.program().standard_error();
    EXPECT_TRUE(read_text(record).empty()) << recorded();
}

}  // namespace
}  // namespace gf::app::test
