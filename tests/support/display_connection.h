// A stream socket pair standing in for the game's X connection: one end is watched as the game's own
// connection (platform/window/native.h), the other end is the X server's, which a test writes to or
// closes as a server that goes away does. The watch ends with the pair. Link gf_window.
#pragma once

#include "platform/window/native.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace gf::test {

class DisplayConnection {
  public:
    DisplayConnection() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
    ~DisplayConnection() {
        window::stop_watching_display_connection();
        close_servers();
        ::close(ends_[0]);
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The game's end, as a driver thread writes a frame into it.
    int ours() const { return ends_[0]; }
    // Watched as the display called `name` ("the display \":42\"" in the line).
    void watch(const char* name) { window::watch_display_connection(ends_[0], name); }
    void server_sends(const std::string& bytes) {
        EXPECT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_servers() {
        if (ends_[1] >= 0)
            ::close(ends_[1]);
        ends_[1] = -1;
    }

  private:
    int ends_[2] = {-1, -1};
};

// The whole of what the program writes to standard error when the display called ":42" goes: the one line.
inline const char* const kDisplayLostLine =
    "^Error: lost the connection to the display \":42\": the game ends\n$";

}  // namespace gf::test
