// A leaderboard host that never answers: a TCP listener on the loopback address, at a port the system
// picks, that takes every connection, keeps it open without a byte written and counts it. A request
// sent there waits as one to a service that accepted the connection and then hung, until its own
// timeout or its abort ends it. The listener lives as long as the object: it stops, and lets go of
// every connection, when the test drops it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gf::app::test {

class SilentListener {
  public:
    // Listening on 127.0.0.1 at a free port; null with `error` set when no socket could be made.
    static std::unique_ptr<SilentListener> open(std::string* error);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // Connections taken so far.
    int accepted() const { return accepted_.load(); }

  private:
    SilentListener(int socket, int port);
    void serve();

    int socket_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<bool> stopping_{false};
    std::vector<int> held_;  // the connections taken, open until the end; the thread's alone
    std::thread thread_;
};

}  // namespace gf::app::test
