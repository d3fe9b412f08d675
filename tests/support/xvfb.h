// Processes for window tests: an Xvfb server started and stopped by its pid, and a child program whose
// output and exit status the test reads.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gf::test {

class XvfbServer {
  public:
    // Starts Xvfb on a free display with one screen of the given size; nullopt with `error` set on failure.
    static std::optional<XvfbServer> start(int width, int height, std::string* error);
    ~XvfbServer();
    XvfbServer(XvfbServer&& other) noexcept;
    XvfbServer& operator=(XvfbServer&&) = delete;
    XvfbServer(const XvfbServer&) = delete;

    // Ends the server by `signal` (SIGTERM as a session's end sends it, SIGKILL for a server that dies)
    // and waits until it is gone, with SIGKILL after 5 s; what was on it sees its connection break.
    void end(int signal);

    // ":99"
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

  private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    pid_t pid_ = -1;
    std::string display_;
};

struct ChildOptions {
    std::vector<std::string> arguments;  // the program first
    // Variables set (or, with an empty optional, removed) on top of this process's environment.
    std::map<std::string, std::optional<std::string>> environment;
    // As a launcher may leave it: standard descriptors (0, 1, 2) closed when the program starts, and
    // signals blocked in its mask.
    std::vector<int> closed_streams;
    std::vector<int> blocked_signals;
};

class ChildProcess {
  public:
    static std::optional<ChildProcess> start(const ChildOptions& options, std::string* error);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits up to `timeout` for the exit; returns the exit status, or nullopt when it did not end (or
    // ended by a signal, with `signal` set).
    std::optional<int> wait(std::chrono::milliseconds timeout, int* signal = nullptr);
    // How it stands, for failure messages after "the program": "is still running", "exited with status 1"
    // or "ended by signal 11 (SIGSEGV)".
    std::string describe_end();
    // Everything the child wrote so far (read after it ended gives all of it).
    std::string standard_output();
    std::string standard_error();
    // The test stops reading that stream and closes its end, as a reader that went away does (`| true`,
    // a terminal closed under `| tee`): the program's next write there finds no reader.
    void close_standard_output();
    void close_standard_error();
    void kill();

  private:
    ChildProcess(pid_t pid, int out, int err) : pid_(pid), out_fd_(out), err_fd_(err) {}
    void drain();
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::optional<int> status_;
    std::string out_;
    std::string err_;
};

// Runs a command to completion (for screenshots with `import`, xdotool and the like); returns its exit
// status, or -1 when it could not run. Standard output goes into `output` when given.
int run_command(const std::vector<std::string>& arguments,
                const std::map<std::string, std::optional<std::string>>& environment,
                std::string* output = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace gf::test
