// The look at whether the display has gone away, on a socket pair standing in for the X connection:
// while the server's end is open the program goes on; once it is closed (with events still unread or
// none) the program ends with its one line and status 1, whatever thread asks and whatever thread wrote
// into the broken connection first, once a save in flight has finished, or a second has passed.
#include "base/write_in_flight.h"
#include "platform/ui/shutdown_signal.h"
#include "platform/window/native.h"
#include "platform/window/window.h"
#include "support/display_connection.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace gf::window {
namespace {

using gf::test::DisplayConnection;
using gf::test::kDisplayLostLine;

struct LossCase {
    const char* name;
    bool events_unread;  // the server wrote before it went, and nobody read it
    int threads;         // asking at once, besides this one; 0: this thread asks
};

TEST(DisplayLoss, AClosedServerEndEndsTheProgramWithItsLineAndStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LossCase cases[] = {
        {"nothing unread", false, 0},
        {"events unread", true, 0},
        {"asked from another thread", true, 1},
        {"asked by eight threads at once", true, 8},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                DisplayConnection pair;
                pair.watch(":42");
                if (c.events_unread)
                    pair.server_sends(std::string(32, '\x1c'));
                pair.close_servers();
                if (c.threads == 0)
                    end_if_display_gone();
                std::atomic<bool> go{false};
                std::vector<std::thread> asking;
                for (int i = 0; i < c.threads; ++i) {
                    asking.emplace_back([&go] {
                        while (!go)
                            std::this_thread::yield();
                        end_if_display_gone();
                    });
                }
                go = true;
                for (std::thread& thread : asking)
                    thread.join();
                std::_Exit(0);  // the display is still there: a fault
            },
            ::testing::ExitedWithCode(kDisplayLostStatus), kDisplayLostLine);
    }
}

// The driver's thread that writes a frame into the connection as the server goes finds it broken
// (EPIPE), SIGPIPE being kept from ending the game (main.cpp): the look at the connection then ends the
// program with the display's own line and status, and SIGPIPE never does.
TEST(DisplayLoss, AFrameWrittenIntoTheBrokenConnectionLeavesTheEndToTheDisplaysLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ui::keep_going_on_broken_pipes();
            DisplayConnection pair;
            pair.watch(":42");
            pair.close_servers();
            int error = 0;
            std::thread driver([&] {
                const char frame[4096] = {};
                if (::write(pair.ours(), frame, sizeof frame) < 0)
                    error = errno;
            });
            driver.join();
            if (error != EPIPE)
                std::_Exit(3);  // the write went through, or failed for another reason
            end_if_display_gone();
            std::_Exit(0);  // the display is still there: a fault
        },
        ::testing::ExitedWithCode(kDisplayLostStatus), kDisplayLostLine);
}

// A save under way when the display goes: the program ends once it is done, and the file it wrote
// is there afterwards. A save that takes longer (another program keeps its lock) holds the end only for
// the second the display's loss gives it: the end comes after that second and before the save would
// have been done, so what it would have written is not there.
TEST(DisplayLoss, ASaveInFlightFinishesBeforeTheEndOrIsCutShortAfterASecond) {
    GTEST_FLAG_SET(death_test_style, "fast");
    using namespace std::chrono_literals;
    struct SaveCase {
        const char* name;
        std::chrono::milliseconds takes;
        bool written;
        std::chrono::milliseconds ends_after;  // the least the end can take: the save, or the second
    };
    // A save much longer than the second: a wait of several seconds would end the program before it
    // too, with the file not there, and only the bound from above below tells the two apart.
    const SaveCase cases[] = {{"a save of 300 ms", 300ms, true, 300ms},
                              {"a save of 6 s, longer than the second", 6000ms, false, 1000ms}};
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        gf::test::TempDir folder;
        const std::filesystem::path saved = folder.path() / "progress.save";
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                DisplayConnection pair;
                pair.watch(":42");
                std::atomic<bool> writing{false};
                std::thread save([&] {
                    WriteInFlight in_flight;
                    writing = true;
                    std::this_thread::sleep_for(c.takes);
                    std::ofstream(saved) << "saved";
                });
                while (!writing)
                    std::this_thread::yield();
                pair.close_servers();
                end_if_display_gone();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(kDisplayLostStatus), kDisplayLostLine);
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(std::filesystem::exists(saved), c.written);
        EXPECT_GE(took, c.ends_after) << "the end did not wait";
        // Up to a second, with a second to spare for a busy machine: the child only waits and ends.
        EXPECT_LT(took, 2s) << "the end waited longer than a second for the save";
    }
}

TEST(DisplayLoss, AnOpenServerEndOrNothingWatchedLetsTheProgramGoOn) {
    DisplayConnection pair;
    pair.watch(":42");
    pair.server_sends(std::string(32, '\x1c'));
    end_if_display_gone();  // the server is there, with events waiting: nothing to end
    stop_watching_display_connection();
    pair.close_servers();
    end_if_display_gone();  // the window closed its connection: what it was is no longer looked at
    SUCCEED();
}

}  // namespace
}  // namespace gf::window
