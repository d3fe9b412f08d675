// SIGTERM, SIGINT and SIGHUP (a closed terminal) end the program promptly whatever its main thread
// does: a loop that listens ends by itself after the quit is asked for, a main thread that never gets
// there is ended by the signal once the grace has passed, and a second signal ends it at once (two that come
// together are one, however late they are read). A game started with SIGHUP ignored (nohup) goes on when its
// terminal closes, and a write to a pipe nobody reads any more fails without ending it. Each case runs in a
// child process of its own, which the signals are sent to.
#include "platform/ui/shutdown_signal.h"
#include "support/child_wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace gf::ui {
namespace {

using gf::test::ended_within;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the main thread does: waits for the quit request and leaves at once, or only a while after it
// (a loop that finishes its frame and its saves first), or never gets there.
enum class MainThread { Listens, Slow, Stuck };
// How SIGHUP stands when the child starts: as in any shell, or ignored as under nohup.
enum class Hangup { Default, Ignored };

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A child with a ShutdownOnSignal of `grace` whose main thread waits for the quit request and then
// leaves with status 7 (at once, or 500 ms later), or sleeps for ever. Returns its pid once the handlers are
// in place. With `output`, what the child logs (standard output and error) can be read from that descriptor.
// The request to quit is made on the watcher's own thread: one that takes `watcher_late` holds the watcher
// that long after it read the first signal, as a watcher that was not scheduled for a while would be.
pid_t start_child(std::chrono::milliseconds grace, MainThread main_thread, Hangup hangup = Hangup::Default,
                  int* output = nullptr, std::chrono::milliseconds watcher_late = 0ms) {
    int ready[2];
    int logged[2] = {-1, -1};
    if (::pipe(ready) != 0 || (output != nullptr && ::pipe(logged) != 0))
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (output != nullptr) {
            ::close(logged[0]);
            ::dup2(logged[1], STDOUT_FILENO);
            ::dup2(logged[1], STDERR_FILENO);
        }
        ::signal(SIGHUP, hangup == Hangup::Ignored ? SIG_IGN : SIG_DFL);
        std::atomic<bool> asked{false};
        {
            ShutdownOnSignal shutdown(grace, [&] {
                std::this_thread::sleep_for(watcher_late);
                asked = true;
            });
            (void)::write(ready[1], "r", 1);
            while (main_thread == MainThread::Stuck || !asked)
                std::this_thread::sleep_for(1ms);
            if (main_thread == MainThread::Slow)
                std::this_thread::sleep_for(500ms);
        }
        ::_exit(7);
    }
    ::close(ready[1]);
    if (output != nullptr) {
        ::close(logged[1]);
        *output = logged[0];
    }
    char byte = 0;
    (void)::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return pid;
}

// Everything an ended child wrote to `fd`, which is then closed.
std::string read_all(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Reads what the child writes to `fd` into `text` until it holds `wanted`; false when `limit` passes
// first or the child closed its end.
bool read_until(int fd, std::string& text, const std::string& wanted, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (text.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

TEST(ShutdownOnSignal, ALoopThatListensEndsByItselfOnEachSignal) {
    for (int signal : kSignals) {
        pid_t child = start_child(5s, MainThread::Listens);
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, signal), 0);
        auto status = ended_within(child, 3s);
        ASSERT_TRUE(status) << "signal " << signal;
        ASSERT_TRUE(WIFEXITED(*status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(*status), 7) << "the main thread left by its own way";
    }
}

TEST(ShutdownOnSignal, AStuckMainThreadIsEndedByTheSignalOnceTheGraceHasPassed) {
    for (int signal : kSignals) {
        int output = -1;
        pid_t child = start_child(300ms, MainThread::Stuck, Hangup::Default, &output);
        ASSERT_GT(child, 0);
        const auto sent = Clock::now();
        ASSERT_EQ(::kill(child, signal), 0);
        auto status = ended_within(child, 3s);
        const auto took = Clock::now() - sent;
        const std::string logged = read_all(output);
        ASSERT_TRUE(status) << "signal " << signal;
        ASSERT_TRUE(WIFSIGNALED(*status)) << "signal " << signal;
        EXPECT_EQ(WTERMSIG(*status), signal);
        EXPECT_GE(took, 300ms) << "the loop had its grace first";
        EXPECT_NE(logged.find("the game did not end within 300 ms of the signal: ending now"),
                  std::string::npos)
            << logged;
    }
}

// The line says what happened: a second signal, not a grace that ran out.
TEST(ShutdownOnSignal, ASecondSignalEndsAStuckProgramAtOnce) {
    struct Case {
        int first;
        int second;
        const char* line;
    };
    const Case cases[] = {{SIGTERM, SIGTERM, "SIGTERM received while quitting: ending now"},
                          {SIGINT, SIGINT, "SIGINT received while quitting: ending now"},
                          {SIGHUP, SIGHUP, "SIGHUP received while quitting: ending now"},
                          {SIGTERM, SIGHUP, "SIGHUP received while quitting: ending now"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int output = -1;
        pid_t child = start_child(60s, MainThread::Stuck, Hangup::Default, &output);
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, c.first), 0);
        // The first one's line says that the next signal is a request of its own.
        std::string logged;
        ASSERT_TRUE(read_until(output, logged, "received: quitting", 10s)) << logged;
        ASSERT_EQ(::kill(child, c.second), 0);
        auto status = ended_within(child, 3s);
        logged += read_all(output);
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), c.second);
        EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
        EXPECT_EQ(logged.find("did not end within"), std::string::npos) << logged;
    }
}

// A person who presses Ctrl-C again, a fifth of a second or more after the first, means it: the stuck
// program ends at once by that second signal, not after the grace. The second is sent at a fixed time
// after the first was sent, whatever the program logs meanwhile. The gap is measured from when each
// signal reached the program, whenever the watcher gets to read them: a watcher held 150 or 300 ms
// after it read the first still takes a second signal stamped 200 or 250 ms after the first as a
// request of its own (counted from the moment it read the first, it would fall within the 100 ms).
// Margins, for a busy two-core machine: a first signal delivered late shortens the gap, and each gap
// keeps 100 ms or more to spare above the 100 ms within which signals are one request. The program
// must end within 1.5 s of the first: a second signal taken as part of the first leaves it to the
// 2-s grace, while one taken on its own ends it in moments, which leaves a second or more for a slow
// machine to get there.
struct PaceCase {
    int first;
    int second;
    std::chrono::milliseconds after;
    std::chrono::milliseconds watcher_late;
    const char* line;
};

void expect_a_second_request(const PaceCase& c) {
    int output = -1;
    pid_t child = start_child(2s, MainThread::Stuck, Hangup::Default, &output, c.watcher_late);
    ASSERT_GT(child, 0);
    const auto sent = Clock::now();
    ASSERT_EQ(::kill(child, c.first), 0);
    std::this_thread::sleep_until(sent + c.after);
    ASSERT_EQ(::kill(child, c.second), 0);
    auto status = ended_within(child, 5s);
    const auto took = Clock::now() - sent;
    const std::string logged = read_all(output);
    ASSERT_TRUE(status) << logged;
    ASSERT_TRUE(WIFSIGNALED(*status)) << logged;
    EXPECT_EQ(WTERMSIG(*status), c.second);
    EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
    EXPECT_EQ(logged.find("did not end within"), std::string::npos) << logged;
    EXPECT_LT(took, 1500ms) << "the program was left to its grace";
}

TEST(ShutdownOnSignal, ASecondSignalAtAPersonsPaceEndsAStuckProgramBeforeTheGrace) {
    const PaceCase cases[] = {{SIGINT, SIGINT, 300ms, 0ms, "SIGINT received while quitting: ending now"},
                              {SIGINT, SIGINT, 500ms, 0ms, "SIGINT received while quitting: ending now"},
                              {SIGTERM, SIGINT, 300ms, 0ms, "SIGINT received while quitting: ending now"},
                              {SIGINT, SIGINT, 200ms, 150ms, "SIGINT received while quitting: ending now"},
                              {SIGTERM, SIGINT, 250ms, 300ms, "SIGINT received while quitting: ending now"}};
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + ", " + std::to_string(c.after.count()) +
                     " ms after the first, the watcher " + std::to_string(c.watcher_late.count()) +
                     " ms late");
        expect_a_second_request(c);
    }
}

// GNU timeout sends its one SIGTERM to the game and then to its process group, so the game gets it
// twice in the same instant; a second signal so close to the first is no second request, and the
// game quits its own way while its loop finishes. Two different signals never merge into one in the
// kernel, so those pairs certainly arrive as two. What the signals' own moments say holds however late
// the watcher reads them: one held 150 ms past the first finds the second waiting for it, stamped
// within the 100 ms, and that is still the same request. Every row runs, whichever fails.
struct TogetherCase {
    int first;
    int second;
    std::chrono::milliseconds watcher_late;
};

void expect_one_request(const TogetherCase& c) {
    int output = -1;
    pid_t child = start_child(5s, MainThread::Slow, Hangup::Default, &output, c.watcher_late);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(child, c.first), 0);
    ASSERT_EQ(::kill(child, c.second), 0);
    auto status = ended_within(child, 4s);
    const std::string logged = read_all(output);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << logged;
    EXPECT_EQ(WEXITSTATUS(*status), 7) << "the main thread left by its own way";
    EXPECT_EQ(logged.find("while quitting"), std::string::npos) << logged;
}

TEST(ShutdownOnSignal, SignalsThatArriveTogetherAreOneRequest) {
    const TogetherCase cases[] = {{SIGTERM, SIGTERM, 0ms},  {SIGTERM, SIGINT, 0ms},
                                  {SIGINT, SIGHUP, 0ms},    {SIGTERM, SIGTERM, 150ms},
                                  {SIGTERM, SIGINT, 150ms}, {SIGINT, SIGHUP, 150ms}};
    for (const TogetherCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second) + ", the watcher " +
                     std::to_string(c.watcher_late.count()) + " ms late");
        expect_one_request(c);
    }
}

TEST(ShutdownOnSignal, AGameStartedWithHangupsIgnoredGoesOnWhenItsTerminalCloses) {
    pid_t child = start_child(5s, MainThread::Listens, Hangup::Ignored);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(child, SIGHUP), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the hangup ended or quit the game";
    // The other signals still end it as ever.
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    auto status = ended_within(child, 3s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 7);
}

// Started by a parent that blocked the three (as some launchers and supervisors do), the game hears
// them all the same: one sent after the start, and one that came before and stood pending. The child
// blocks them, is signalled, and then makes its ShutdownOnSignal; its main thread leaves by its own
// way once the quit is asked for.
TEST(ShutdownOnSignal, SignalsLeftBlockedByTheParentAreHeard) {
    enum class Sent { BeforeTheWatch, After };
    for (int signal : kSignals) {
        for (Sent sent : {Sent::BeforeTheWatch, Sent::After}) {
            SCOPED_TRACE("signal " + std::to_string(signal) +
                         (sent == Sent::After ? ", sent after the start" : ", pending from before"));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                sigset_t quit;
                sigemptyset(&quit);
                for (int number : kSignals)
                    sigaddset(&quit, number);
                ::sigprocmask(SIG_BLOCK, &quit, nullptr);
                if (sent == Sent::BeforeTheWatch)
                    ::kill(::getpid(), signal);
                std::atomic<bool> asked{false};
                {
                    ShutdownOnSignal shutdown(5s, [&] { asked = true; });
                    if (sent == Sent::After)
                        ::kill(::getpid(), signal);
                    const auto deadline = Clock::now() + 3s;
                    while (!asked && Clock::now() < deadline)
                        std::this_thread::sleep_for(1ms);
                    if (!asked)
                        ::_exit(3);  // unheard
                }
                ::_exit(7);
            }
            auto status = ended_within(child, 10s);
            ASSERT_TRUE(status);
            ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
            EXPECT_EQ(WEXITSTATUS(*status), 7) << "3: the signal went unheard";
        }
    }
}

// Only the handler's own records are signals. With standard input and output closed, the watcher's pipe
// takes their numbers, and a line written to standard output lands in it; those bytes must never end
// the program (they used to, with 128 and whatever number they spelt), and a real signal afterwards is
// still heard. The lines are whole records' length, so the next record is read where it begins.
TEST(ShutdownOnSignal, WhatElseLandsInItsPipeNeverEndsTheProgram) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        std::atomic<bool> asked{false};
        {
            ShutdownOnSignal shutdown(5s, [&] { asked = true; });
            struct stat info {};
            if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISFIFO(info.st_mode))
                ::_exit(4);  // the pipe is elsewhere: this case shows nothing
            const std::string lines = "[2026-12-16 23:3[2026-12-16 23:4[info] title scr[info] title scr";
            (void)::write(STDOUT_FILENO, lines.data(), lines.size());
            std::this_thread::sleep_for(500ms);
            if (asked)
                ::_exit(3);  // the lines were taken for a signal
            ::kill(::getpid(), SIGTERM);
            const auto deadline = Clock::now() + 3s;
            while (!asked && Clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            if (!asked)
                ::_exit(5);
        }
        ::_exit(7);
    }
    auto status = ended_within(child, 10s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 7) << "3: the lines were taken for a quit; 4: the pipe did not take the "
                                          "closed numbers; 5: SIGTERM unheard";
}

// A write to a pipe whose reader is gone fails with EPIPE in the thread that wrote, and the program
// goes on: without `keep_going_on_broken_pipes` SIGPIPE ends it at that write.
TEST(BrokenPipes, AWriteToAPipeWithNoReaderFailsAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            keep_going_on_broken_pipes();
            int ends[2];
            if (::pipe(ends) != 0)
                std::_Exit(2);
            ::close(ends[0]);
            int error = 0;
            std::thread writer([&] {
                if (::write(ends[1], "line\n", 5) < 0)
                    error = errno;
            });
            writer.join();
            std::_Exit(error == EPIPE ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program the game starts has SIGPIPE's default action, as the pipelines of a shell script expect:
// an ignored SIGPIPE would be inherited through exec.
TEST(BrokenPipes, AProgramStartedAfterwardsHasTheDefaultBack) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            keep_going_on_broken_pipes();
            ::execl("/bin/sh", "sh", "-c", "kill -PIPE $$; exit 0", static_cast<char*>(nullptr));
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
}  // namespace gf::ui
