/*
 * Starts and stops processes for window tests with fork and exec: an Xvfb server whose display
 * number is read from a pipe it writes to when ready, and child programs whose stdout and stderr
 * come back through non-blocking pipes. Both build the child's environment from this process's
 * environment plus changes, and both run it through spawn, which redirects streams, closes
 * inherited descriptors and sets a blocked signal mask before exec. ChildProcess caches the wait
 * status once the child is reaped, so running, wait and describe_end agree. Output builds up in
 * strings each time drain reads what is waiting.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace gf::test {
namespace {

using Clock = std::chrono::steady_clock;

// Entries are split at the first '=', so a value may itself contain '='; an entry without '=' is
// dropped. A set change then overrides and an empty optional erases, and the map leaves the result
// sorted by name as "NAME=value".
std::vector<std::string> merged_environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        variables[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers point into the strings' own buffers, so `strings` must outlive the result and not
// grow; the trailing nullptr ends the array that execve expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// How the program is left at its start besides its output: descriptors closed, signals blocked.
struct Leftovers {
    std::vector<int> closed_streams;
    std::vector<int> blocked_signals;
};

// Forks and execs; the child's stdout and stderr go to the given descriptors (or /dev/null for -1).
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int out_fd, int err_fd,
            int keep_fd = -1, const Leftovers& left = {}) {
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    // The mask is built before the fork so that the child only has to call sigprocmask.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : left.blocked_signals)
        sigaddset(&blocked, signal);
    pid_t pid = fork();
    // The parent gets the child's pid, or -1 when fork failed, which callers check.
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls from here on.
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(out_fd >= 0 ? out_fd : null_fd, STDOUT_FILENO);
    dup2(err_fd >= 0 ? err_fd : null_fd, STDERR_FILENO);
    // Only keep_fd survives among descriptors 3 to 1023. The pipes have already been duplicated
    // onto 1 and 2 above.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keep_fd)
            close(fd);
    }
    // These are closed after the redirection, so closing 1 here makes the program start with no
    // stdout at all.
    for (int fd : left.closed_streams)
        close(fd);
    // A blocked mask outlives exec, as it does for a program a supervisor starts so.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    execve(argv[0], argv.data(), envp.data());
    // Not found on the given path: try the search path.
    execvpe(argv[0], argv.data(), envp.data());
    // 127 is returned only when neither exec replaced the child.
    _exit(127);
}

// Stops when read returns 0 at end of file or -1, which for the O_NONBLOCK pipes includes "nothing
// available yet", so a running child never makes this block.
void read_available(int fd, std::string& into) {
    if (fd < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
        } else {
            return;
        }
    }
}

}  // namespace

std::optional<XvfbServer> XvfbServer::start(int width, int height, std::string* error) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        *error = std::string("pipe failed: ") + std::strerror(errno);
        return std::nullopt;
    }
    // -displayfd makes Xvfb choose the display and write its number to the inherited write end,
    // which spawn keeps open as keep_fd.
    std::vector<std::string> arguments = {
        "Xvfb",      "-displayfd", std::to_string(pipe_fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    pid_t pid = spawn(arguments, merged_environment({}), -1, -1, pipe_fds[1]);
    // With the parent's write end closed, read returns 0 if Xvfb exits without writing, and the
    // loop below stops early.
    close(pipe_fds[1]);
    if (pid < 0) {
        close(pipe_fds[0]);
        *error = "fork failed";
        return std::nullopt;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd poll_fd{.fd = pipe_fds[0], .events = POLLIN, .revents = 0};
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // The remaining time is recomputed on each pass; with at least 1 ms, poll still waits
        // briefly right at the deadline.
        if (poll(&poll_fd, 1, std::max(left, 1)) <= 0)
            break;
        char buffer[32];
        ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    // Without a full line the server is killed and reaped, so no zombie is left.
    if (number.find('\n') == std::string::npos) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        *error = "Xvfb did not start (is it installed?)";
        return std::nullopt;
    }
    // Anything from the newline on is cut off, so "99\n" becomes display ":99".
    number.erase(number.find('\n'));
    return XvfbServer(pid, ":" + number);
}

XvfbServer::XvfbServer(XvfbServer&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), display_(std::move(other.display_)) {}

XvfbServer::~XvfbServer() {
    end(SIGTERM);
}

// pid_ is cleared before signalling, so a second end or the destructor does nothing. The process
// is checked every 10 ms for 5 s before SIGKILL.
void XvfbServer::end(int signal) {
    if (pid_ <= 0)
        return;
    const pid_t pid = std::exchange(pid_, -1);
    ::kill(pid, signal);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::optional<ChildProcess> ChildProcess::start(const ChildOptions& options, std::string* error) {
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the exec'd program. The duplicates on 1 and 2
    // do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        *error = std::string("pipe failed: ") + std::strerror(errno);
        return std::nullopt;
    }
    pid_t pid = spawn(options.arguments, merged_environment(options.environment), out[1], err[1], -1,
                      Leftovers{options.closed_streams, options.blocked_signals});
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        *error = "fork failed";
        return std::nullopt;
    }
    // Non-blocking reads let drain collect output while the child is still running.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    return ChildProcess(pid, out[0], err[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)),
      status_(other.status_),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

ChildProcess::~ChildProcess() {
    // An empty status_ means the child was never reaped, so it is killed and waited for here.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0)
        close(out_fd_);
    if (err_fd_ >= 0)
        close(err_fd_);
}

void ChildProcess::drain() {
    read_available(out_fd_, out_);
    read_available(err_fd_, err_);
}

// The status is cached because a pid can be reaped only once; another waitpid on it would fail.
bool ChildProcess::running() {
    if (status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout, int* signal) {
    auto deadline = Clock::now() + timeout;
    // Draining every 5 ms keeps a chatty child from stalling on a full pipe before it exits. The
    // last drain picks up what it wrote at the end.
    while (running() && Clock::now() < deadline) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain();
    if (!status_)
        return std::nullopt;
    if (WIFEXITED(*status_))
        return WEXITSTATUS(*status_);
    if (signal != nullptr && WIFSIGNALED(*status_))
        *signal = WTERMSIG(*status_);
    return std::nullopt;
}

std::string ChildProcess::describe_end() {
    if (running())
        return "is still running";
    // sigabbrev_np gives the name without "SIG": signal 11 gives "SEGV" and so "ended by signal 11
    // (SIGSEGV)". Any other status, such as a stopped child, falls through to the raw number.
    if (WIFEXITED(*status_))
        return "exited with status " + std::to_string(WEXITSTATUS(*status_));
    if (WIFSIGNALED(*status_)) {
        const int signal = WTERMSIG(*status_);
        const char* name = sigabbrev_np(signal);
        return "ended by signal " + std::to_string(signal) + " (" +
               (name != nullptr ? "SIG" + std::string(name) : std::string("unknown")) + ")";
    }
    return "ended with wait status " + std::to_string(*status_);
}

std::string ChildProcess::standard_output() {
    drain();
    return out_;
}

std::string ChildProcess::standard_error() {
    drain();
    return err_;
}

// fd is set to -1 so a later drain skips this stream. The text already read stays in out_.
void ChildProcess::close_standard_output() {
    if (out_fd_ >= 0)
        close(std::exchange(out_fd_, -1));
}

void ChildProcess::close_standard_error() {
    if (err_fd_ >= 0)
        close(std::exchange(err_fd_, -1));
}

// The child is not reaped here; the destructor does that, since status_ is still empty.
void ChildProcess::kill() {
    if (running())
        ::kill(pid_, SIGKILL);
}

int run_command(const std::vector<std::string>& arguments,
                const std::map<std::string, std::optional<std::string>>& environment, std::string* output,
                std::chrono::milliseconds timeout) {
    std::string error;
    auto child =
        ChildProcess::start(ChildOptions{.arguments = arguments, .environment = environment}, &error);
    if (!child)
        return -1;
    // On a timeout the output gathered so far is still returned, and the child is then killed.
    // Ending by a signal also yields -1.
    auto status = child->wait(timeout);
    if (output != nullptr)
        *output = child->standard_output();
    if (!status) {
        child->kill();
        return -1;
    }
    return *status;
}

}  // namespace gf::test
