#include "platform/ui/shutdown_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

namespace gf::ui {

namespace {

// A closed terminal sends SIGHUP, which would otherwise end the game at once, even in the middle of a
// save.
constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
// Signals this close after the first are the same request. GNU timeout, and anything else that signals
// both the game and its process group, delivers its one SIGTERM twice in the same instant; a person
// pressing Ctrl-C again takes longer than this.
constexpr std::chrono::milliseconds kTogether{100};

// What the handler writes for each signal: its number, and when it came on the monotonic clock. One
// record is one atomic write (far below PIPE_BUF), so records never interleave.
struct Record {
    std::int64_t at_ns = 0;
    std::int32_t number = 0;
    std::int32_t unused = 0;
};
// The number the destructor sends the watcher: the loop is over.
constexpr std::int32_t kFinished = 0;

// The write end of the live watcher's pipe; the handler only writes a record into it.
int signal_pipe = -1;
std::array<struct sigaction, kSignals.size()> previous{};

std::int64_t monotonic_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void on_signal(int number) {
    const int saved = errno;
    const Record record{.at_ns = monotonic_ns(), .number = number};
    if (signal_pipe >= 0)
        (void)::write(signal_pipe, &record, sizeof record);
    errno = saved;
}

// The next record, or nothing once `until_ns` (on the monotonic clock; negative: no limit) has come and
// no record stands in the pipe. A record already there is read however late the watcher looks: its
// stamp, not the moment it is read, says whether it came with the first. A pipe that fails reads as
// the loop's end.
std::optional<Record> next_record(int fd, std::int64_t until_ns) {
    while (true) {
        int timeout_ms = -1;
        if (until_ns >= 0) {
            const std::int64_t left = until_ns - monotonic_ns();
            timeout_ms = left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
        }
        pollfd wait{fd, POLLIN, 0};
        int ready = ::poll(&wait, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Record{.number = kFinished};
        if (ready == 0 && timeout_ms == 0)
            return std::nullopt;
        if (ready == 0)
            continue;  // the limit is looked at again above
        Record record;
        ssize_t n = ::read(fd, &record, sizeof record);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != static_cast<ssize_t>(sizeof record))
            return Record{.number = kFinished};
        return record;
    }
}

bool is_ours(int number) {
    return std::find(kSignals.begin(), kSignals.end(), number) != kSignals.end();
}

// As `next_record`, passing over any record that is neither one of the handler's signals nor the
// destructor's: whatever else ends up in the pipe never ends the game.
std::optional<Record> next_signal(int fd, std::int64_t until_ns) {
    while (true) {
        std::optional<Record> record = next_record(fd, until_ns);
        if (!record || record->number == kFinished || is_ours(record->number))
            return record;
    }
}

const char* signal_name(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

// A SIGPIPE that comes with a failed write is only noted: the write has failed with EPIPE already.
void on_broken_pipe(int) {}

[[noreturn]] void end_by(int number) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    ::kill(::getpid(), number);
    // A signal whose default is to end the process ends it before this.
    ::_exit(128 + number);
}

}  // namespace

void keep_going_on_broken_pipes() {
    // A handler rather than SIG_IGN: a handler does not outlive exec, so a program the game starts (the
    // browser for a link) gets the default back, as the programs it runs in turn expect.
    struct sigaction action {};
    action.sa_handler = on_broken_pipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

ShutdownOnSignal::ShutdownOnSignal(std::chrono::milliseconds grace, std::function<void()> request_quit)
    : grace_(grace), request_quit_(std::move(request_quit)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        spdlog::error("could not watch for SIGTERM, SIGINT and SIGHUP: {}", std::strerror(errno));
        return;
    }
    // A full pipe must never block the handler: a record per signal is plenty.
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    signal_pipe = pipe_[1];
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous[i]);
        // Started with hangups ignored (nohup), the game goes on when its terminal closes.
        if (kSignals[i] == SIGHUP && !(previous[i].sa_flags & SA_SIGINFO) &&
            previous[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kSignals[i], &action, nullptr);
    }
    // A launcher or supervisor may have started the game with these blocked, and a blocked signal
    // stays pending with its handler never run: a logout's SIGTERM would go unheard. Unblocked here,
    // before any thread starts, every thread the game makes inherits the mask; one that was pending
    // all along is written into the pipe now, for the watcher to read.
    sigset_t ours;
    sigemptyset(&ours);
    for (int number : kSignals)
        sigaddset(&ours, number);
    ::pthread_sigmask(SIG_UNBLOCK, &ours, nullptr);
    watcher_ = std::thread([this] { watch(); });
}

ShutdownOnSignal::~ShutdownOnSignal() {
    if (!watcher_.joinable())
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    const Record finished{.at_ns = monotonic_ns(), .number = kFinished};
    while (::write(pipe_[1], &finished, sizeof finished) < 0 && errno == EINTR) {
    }
    watcher_.join();
    signal_pipe = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void ShutdownOnSignal::watch() {
    const std::optional<Record> first = next_signal(pipe_[0], -1);
    if (!first || first->number == kFinished)
        return;
    if (request_quit_)
        request_quit_();
    // What comes with the first is dropped; the line then marks where a second request begins.
    const std::int64_t together_until = first->at_ns + std::chrono::nanoseconds(kTogether).count();
    std::optional<Record> second;
    do {
        second = next_signal(pipe_[0], together_until);
    } while (second && second->number != kFinished && second->at_ns < together_until);
    spdlog::info("{} received: quitting", signal_name(first->number));
    if (!second)
        second = next_signal(pipe_[0], first->at_ns + std::chrono::nanoseconds(grace_).count());
    if (second && second->number == kFinished)
        return;
    if (second) {
        // Whoever sent it again does not want to wait for the grace.
        spdlog::info("{} received while quitting: ending now", signal_name(second->number));
        end_by(second->number);
    }
    spdlog::info("the game did not end within {} ms of the signal: ending now", grace_.count());
    end_by(first->number);
}

}  // namespace gf::ui
