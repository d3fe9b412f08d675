// Ending the program on SIGTERM, SIGINT and SIGHUP (a closed terminal), promptly, whatever the main
// thread is doing.
//
//   ui::ShutdownOnSignal shutdown(std::chrono::seconds(2), [] { ui::Display::request_quit(); });
//
// The first signal asks the loop to quit (`request_quit`, from a thread of its own, never from the
// handler) and the program then ends as it does on "Quit". Signals that arrive together with the first
// (within 100 ms: GNU timeout signals the game and its process group with one SIGTERM each) are the
// same request; the line "… received: quitting" comes once that moment has passed. Should the main
// thread not get there within the grace (a frame that takes long on a software adapter, a driver call
// that hangs), or should a second signal come after that line, the process ends at once by that
// signal's default action; a save cut short leaves only a temporary that the next start removes. The
// handlers are installed before the window system starts, which then leaves them in place, and the
// three are unblocked there, before any thread starts, for a launcher may have left them blocked. A
// program started with SIGHUP ignored (nohup) keeps ignoring it. Only the handler's own records in its
// pipe are ever taken for a signal.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace gf::ui {

// A write to a pipe or socket whose reader is gone (a closed terminal's log, a launcher's reader that
// ended, the X server's connection broken in the middle of a frame) fails in the writer with EPIPE
// instead of ending the whole program by SIGPIPE. A closed standard output or error then costs the game
// only its lines, and the display's loss is told by the window's own look at its connection (window.h,
// `end_if_display_gone`). Dispositions belong to the process: call it first thing in `main`, with the
// desktop name, so that it stands before any thread (a driver's too) writes anything. A program the
// game starts gets SIGPIPE's default action back.
void keep_going_on_broken_pipes();

class ShutdownOnSignal {
  public:
    ShutdownOnSignal(std::chrono::milliseconds grace, std::function<void()> request_quit);
    // The program has ended its loop: signals from now on go back to their former handling.
    ~ShutdownOnSignal();
    ShutdownOnSignal(const ShutdownOnSignal&) = delete;
    ShutdownOnSignal& operator=(const ShutdownOnSignal&) = delete;

  private:
    void watch();

    std::chrono::milliseconds grace_;
    std::function<void()> request_quit_;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace gf::ui
