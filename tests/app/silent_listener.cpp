/*
 * Opens a TCP listener on the loopback address at a port the system picks, then runs a thread that
 * accepts connections and keeps them open without ever answering. open creates the socket before
 * the constructor starts the thread. The destructor sets the stop flag, joins the thread, and only
 * then closes every held connection and the listening socket.
 */
#include "silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gf::app::test {

namespace {

// How often the thread looks whether the listener is stopping.
constexpr int kStopPollMilliseconds = 50;

}  // namespace

std::unique_ptr<SilentListener> SilentListener::open(std::string* error) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        *error = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back the one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, 16) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = std::string("could not listen on the loopback address: ") + std::strerror(errno);
        ::close(socket);
        return nullptr;
    }
    return std::unique_ptr<SilentListener>(new SilentListener(socket, ntohs(address.sin_port)));
}

SilentListener::SilentListener(int socket, int port) : socket_(socket), port_(port) {
    thread_ = std::thread([this] { serve(); });
}

SilentListener::~SilentListener() {
    stopping_ = true;
    // Joining before the closes means the thread, which alone writes held_, is finished before
    // held_ is read.
    thread_.join();
    for (int connection : held_)
        ::close(connection);
    ::close(socket_);
}

void SilentListener::serve() {
    while (!stopping_) {
        pollfd wait{socket_, POLLIN, 0};
        // The short timeout lets the loop see stopping_ within about 50 ms instead of blocking in
        // accept.
        if (::poll(&wait, 1, kStopPollMilliseconds) <= 0)
            continue;
        const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        held_.push_back(connection);
        ++accepted_;
    }
}

}  // namespace gf::app::test
