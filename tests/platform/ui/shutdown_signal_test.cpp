// SIGTERM and SIGINT end the program promptly whatever its main thread does: a loop that listens
// ends by itself after the quit is asked for, a main thread that never gets there is ended by the
// signal once the grace has passed, and a second signal ends it at once. Each case runs in a child
// process of its own, which the signals are sent to.
#include "platform/ui/shutdown_signal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace gf::ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class MainThread { Listens, Stuck };

// A child with a ShutdownOnSignal of `grace` whose main thread either waits for the quit request and
// then leaves with status 7, or sleeps for ever. Returns its pid once the handlers are in place.
pid_t start_child(std::chrono::milliseconds grace, MainThread main_thread) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        std::atomic<bool> asked{false};
        {
            ShutdownOnSignal shutdown(grace, [&] { asked = true; });
            (void)::write(ready[1], "r", 1);
            while (main_thread == MainThread::Stuck || !asked)
                std::this_thread::sleep_for(1ms);
        }
        ::_exit(7);
    }
    ::close(ready[1]);
    char byte = 0;
    (void)::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return pid;
}

// The child's wait status once it ended within `limit`, or nothing (the child is then killed).
std::optional<int> ended_within(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(5ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
}

TEST(ShutdownOnSignal, ALoopThatListensEndsByItselfOnSigtermAndSigint) {
    for (int signal : {SIGTERM, SIGINT}) {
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
    for (int signal : {SIGTERM, SIGINT}) {
        pid_t child = start_child(300ms, MainThread::Stuck);
        ASSERT_GT(child, 0);
        const auto sent = Clock::now();
        ASSERT_EQ(::kill(child, signal), 0);
        auto status = ended_within(child, 3s);
        const auto took = Clock::now() - sent;
        ASSERT_TRUE(status) << "signal " << signal;
        ASSERT_TRUE(WIFSIGNALED(*status)) << "signal " << signal;
        EXPECT_EQ(WTERMSIG(*status), signal);
        EXPECT_GE(took, 300ms) << "the loop had its grace first";
    }
}

TEST(ShutdownOnSignal, ASecondSignalEndsAStuckProgramAtOnce) {
    pid_t child = start_child(60s, MainThread::Stuck);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(child, SIGINT), 0);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(::kill(child, SIGINT), 0);
    auto status = ended_within(child, 3s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGINT);
}

}  // namespace
}  // namespace gf::ui
