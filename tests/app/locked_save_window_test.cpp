// The real program under Xvfb while another program keeps its save locked: the player continues,
// solves the first level and runs it to its completion, and the save that the completion starts gives
// up once the lock wait is over, with its "Failed to save game: " line. "progress.save" and
// "backup.save" stay byte for byte as they were, with no temporary beside them; the game plays on (the
// banner, a click back to the level select), and Escape ends it with status 0 at once, since no save
// is left waiting.
#include "app_harness.h"
#include "first_level_route.h"
#include "game/game.h"
#include "game/progress/save_temporaries.h"
#include "support/app_view.h"
#include "support/lock_holder.h"
#include "support/save_folder.h"
#include "support/saved_game_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

namespace gf::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The walk to the level's last goal on lavapipe, with other tests running beside it.
constexpr auto kCompletionWithin = 90s;
// The save's own wait, and room for a slow machine to print its outcome.
constexpr auto kFailureWithin = kLockWait + 15s;
// Escape ends the loop after the frame it is on: well within this on the software adapter.
constexpr auto kQuitWithin = 10s;

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class LockedSaveWindowTest : public gf::test::SavedGameWindowTest {
  protected:
    // Two saves, so that both files are there to be kept as they are: "Bo" the backup, "Mo" the save
    // the game continues from (the one the way to the first level was worked out on).
    void SetUp() override {
        save(PlayerProgress::create("Bo"));
        if (HasFatalFailure())
            return;
        testing::internal::CaptureStdout();
        const bool saved =
            static_cast<bool>(save_progress(PlayerProgress::create("Mo"), std::string(game::kProfile)));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(saved);
        save_path_ = progress_save_path(game::kProfile).value();
        folder_ = save_path_.parent_path();
        backup_path_ = folder_ / "backup.save";
    }

    // With another program keeping the save locked, the player continues, solves the first level and
    // runs it to its completion; returns once the save has begun.
    void complete_with_the_save_locked() {
        ASSERT_FALSE(HasFatalFailure());
        saved_ = gf::test::read_file(save_path_);
        backed_up_ = gf::test::read_file(backup_path_);
        ASSERT_NE(saved_, backed_up_);
        // Before the game starts, so that the game inherits nothing of the holder's.
        holder_.emplace(save_path_);
        ASSERT_TRUE(holder_->held());
        launch(static_cast<int>(kWidth), static_cast<int>(kHeight));
        if (HasFatalFailure())
            return;
        continue_into_first_level(game_, text_);
        if (HasFatalFailure())
            return;
        solve_and_start_first_level(game_);
        const bool completed =
            game_.wait_for_output("Saving game to " + save_path_.string(), kCompletionWithin);
        if (!completed)
            (void)game_.keep_screenshot("locked_save_window-not-completed");
        ASSERT_TRUE(completed) << "the level never completed; stdout: " << program_->standard_output()
                               << "\nstderr: " << program_->standard_error();
    }

    // The failed save's line, once the lock wait is over.
    std::string failure_line() const {
        return "Failed to save game: Saving progress failed: Could not keep the previous save as " +
               backup_path_.string() + ": another program has kept " + save_path_.string() +
               " locked for 5 seconds\n";
    }

    void expect_files_untouched() {
        EXPECT_EQ(gf::test::read_file(save_path_), saved_);
        EXPECT_EQ(gf::test::read_file(backup_path_), backed_up_);
        EXPECT_EQ(names_in(folder_), (std::set<std::string>{"progress.save", "backup.save"}));
    }

    fs::path save_path_;
    fs::path folder_;
    fs::path backup_path_;
    std::string saved_;
    std::string backed_up_;
    std::optional<gf::test::LockHolder> holder_;
};

TEST_F(LockedSaveWindowTest, ACompletionWhoseSaveIsLockedReportsItPlaysOnAndQuitsAtOnce) {
    complete_with_the_save_locked();
    if (HasFatalFailure())
        return;
    const auto saving = Clock::now();
    const std::string failed = failure_line();
    ASSERT_TRUE(game_.wait_for_output(failed, kFailureWithin))
        << "no failure line "
        << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - saving).count()
        << " s after the save began; stdout: " << program_->standard_output();
    const auto took = Clock::now() - saving;
    std::cout << "the locked save gave up "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms after it began\n";
    // Less the moment between the line that opens the save and its lock wait, and the output's polling.
    EXPECT_GE(took, kLockWait - 500ms) << "the save waited for the lock first";
    EXPECT_EQ(gf::test::count_of(program_->standard_output(), "Failed to save game: "), 1u);
    expect_files_untouched();

    // The game plays on: the banner shows, and a click leaves it for the level select.
    ASSERT_TRUE(game_.wait_for_log("level complete on \"", 30s)) << program_->standard_error();
    const std::string presented = "level select presented";
    const std::size_t before = gf::test::count_of(program_->standard_error(), presented);
    bool left = false;
    for (int attempt = 0; attempt < 3 && !left; ++attempt) {
        xdotool({"mousemove", "--sync", "300", "300", "click", "1"});
        left =
            wait_for([&] { return gf::test::count_of(program_->standard_error(), presented) > before; }, 10s);
    }
    EXPECT_TRUE(left) << "the completed level never gave way to the level select; stderr: "
                      << program_->standard_error();

    xdotool({"key", "--window", window_, "Escape"});
    const auto escaped = Clock::now();
    auto status = program_->wait(kQuitWithin);
    ASSERT_TRUE(status) << "the program " << program_->describe_end() << " " << kQuitWithin.count()
                        << " s after Escape; stderr: " << program_->standard_error();
    std::cout << "Escape ended the game "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - escaped).count()
              << " ms after the key\n";
    EXPECT_EQ(*status, 0);
    expect_files_untouched();
    const std::string errors = program_->standard_error();
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("alidation"), std::string::npos) << errors;
}

// Escape while the save still waits for the lock: the game ends once the save has given up, and says
// so first, with the same line as when it plays on.
TEST_F(LockedSaveWindowTest, EscapeWhileTheLockedSaveWaitsSaysItFailedBeforeTheGameEnds) {
    complete_with_the_save_locked();
    if (HasFatalFailure())
        return;
    const auto saving = Clock::now();
    xdotool({"key", "--window", window_, "Escape"});
    auto status = program_->wait(kFailureWithin);
    const auto took = Clock::now() - saving;
    ASSERT_TRUE(status) << "the program " << program_->describe_end() << " " << kFailureWithin.count()
                        << " s after Escape; stderr: " << program_->standard_error();
    std::cout << "Escape during the lock wait ended the game "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms after the save began\n";
    EXPECT_EQ(*status, 0);
    const std::string output = program_->standard_output();
    EXPECT_NE(output.find(failure_line()), std::string::npos) << output;
    EXPECT_EQ(gf::test::count_of(output, "Failed to save game: "), 1u) << output;
    expect_files_untouched();
    const std::string errors = program_->standard_error();
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("alidation"), std::string::npos) << errors;
}

}  // namespace
}  // namespace gf::app::test
