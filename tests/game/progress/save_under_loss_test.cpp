// The game's own save when what surrounds it goes away. The display: a save whose writing takes 300 ms
// is under way when the X server's end of the connection closes, and the program ends only once the
// new save has its name (platform/window/window.h), so that the new save is the one on disk and it
// loads. Standard output: with nobody reading it, the save's line ("Saving game to …") is lost and the
// save is made all the same.
#include "game/progress/progress.h"
#include "platform/ui/shutdown_signal.h"
#include "platform/window/window.h"
#include "support/child_wait.h"
#include "support/display_connection.h"
#include "support/save_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace gf {
namespace {

using namespace std::chrono_literals;

// The child's part: a save of "Ada" whose first write takes 300 ms, and the server's end closed once
// it is under way. Ends the program, as the display's loss does; a return would be a fault.
[[noreturn]] void save_while_the_display_goes(const std::string& profile) {
    gf::test::DisplayConnection connection;
    connection.watch(":42");
    std::atomic<bool> writing{false};
    const SaveIo slow{.console = [](std::string_view) {},
                      .write = [&](int fd, const char* data, std::size_t size) -> long {
                          if (!writing.exchange(true))
                              std::this_thread::sleep_for(300ms);
                          return ::write(fd, data, size);
                      }};
    std::thread save([&] { (void)save_progress(PlayerProgress::create("Ada"), profile, slow); });
    while (!writing)
        std::this_thread::yield();
    connection.close_servers();
    window::end_if_display_gone();
    std::_Exit(0);  // the display is still there: a fault
}

TEST(SaveUnderLoss, ASaveUnderWayWhenTheDisplayGoesIsTheOneOnDiskAfterTheEnd) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child's save lands in this test's folder
    gf::test::SaveFolder saves;
    const std::string profile(saves.folder.filename().string());
    ASSERT_TRUE(
        save_progress(PlayerProgress::create("Mo"), profile, SaveIo{.console = [](std::string_view) {}}));

    EXPECT_EXIT(save_while_the_display_goes(profile), ::testing::ExitedWithCode(window::kDisplayLostStatus),
                gf::test::kDisplayLostLine);

    auto loaded = load_progress(profile, [](std::string_view) {});
    ASSERT_TRUE(loaded) << "the save no longer loads";
    EXPECT_EQ(loaded->character_name, "Ada") << "the end came before the save had its name";
}

// In a child, as the game sets itself up (main.cpp): standard output is a pipe whose reader is gone,
// and the save prints its line there through the program's own console.
TEST(SaveUnderLoss, WithNobodyReadingStandardOutputTheSaveIsMadeAllTheSame) {
    gf::test::SaveFolder saves;
    const std::string profile(saves.folder.filename().string());
    ASSERT_TRUE(
        save_progress(PlayerProgress::create("Mo"), profile, SaveIo{.console = [](std::string_view) {}}));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::keep_going_on_broken_pipes();
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0)
            std::_Exit(2);
        ::close(ends[0]);
        const bool saved = save_progress(PlayerProgress::create("Ada"), profile).has_value();
        std::_Exit(saved ? 0 : 1);
    }
    // A save held up by its closed output fails here, by this bound, rather than hang the run.
    const std::optional<int> status = gf::test::ended_within(child, std::chrono::seconds(30));
    ASSERT_TRUE(status) << "the save did not end within 30 s with nobody reading standard output";
    ASSERT_TRUE(WIFEXITED(*status)) << "the save was ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the save failed";
    auto loaded = load_progress(profile, [](std::string_view) {});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->character_name, "Ada");
}

}  // namespace
}  // namespace gf
