#include "platform/ui/shutdown_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace gf::ui {

namespace {

// A closed terminal sends SIGHUP, which would otherwise end the game at once, even in the middle of a
// save.
constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
// The byte the destructor sends the watcher: the loop is over.
constexpr unsigned char kFinished = 0;

// The write end of the live watcher's pipe; the handler only writes the signal's number into it.
int signal_pipe = -1;
std::array<struct sigaction, kSignals.size()> previous{};

void on_signal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (signal_pipe >= 0)
        (void)::write(signal_pipe, &byte, 1);
    errno = saved;
}

// The next byte, or nothing within `timeout` (negative: no limit).
int next_byte(int fd, int timeout_ms) {
    while (true) {
        pollfd wait{fd, POLLIN, 0};
        int ready = ::poll(&wait, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        unsigned char byte = 0;
        ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1 ? byte : kFinished;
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

ShutdownOnSignal::ShutdownOnSignal(std::chrono::milliseconds grace, std::function<void()> request_quit)
    : grace_(grace), request_quit_(std::move(request_quit)) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) {
        spdlog::error("could not watch for SIGTERM, SIGINT and SIGHUP: {}", std::strerror(errno));
        return;
    }
    // A full pipe must never block the handler: one byte per signal is plenty.
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    signal_pipe = pipe_[1];
    watcher_ = std::thread([this] { watch(); });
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
}

ShutdownOnSignal::~ShutdownOnSignal() {
    if (!watcher_.joinable())
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    const unsigned char finished = kFinished;
    while (::write(pipe_[1], &finished, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    signal_pipe = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void ShutdownOnSignal::watch() {
    const int first = next_byte(pipe_[0], -1);
    if (first <= 0)
        return;
    spdlog::info("{} received: quitting", signal_name(first));
    if (request_quit_)
        request_quit_();
    const int next = next_byte(pipe_[0], static_cast<int>(grace_.count()));
    if (next == kFinished)
        return;
    if (next > 0) {
        // Whoever sent it twice does not want to wait for the grace.
        spdlog::info("{} received while quitting: ending now", signal_name(next));
        end_by(next);
    }
    spdlog::info("the game did not end within {} ms of the signal: ending now", grace_.count());
    end_by(first);
}

}  // namespace gf::ui
