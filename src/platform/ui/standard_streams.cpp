#include "platform/ui/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gf::ui {

namespace {

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

Result<Ok, std::string> failed(int error) {
    return Err(std::string("could not open /dev/null in place of a closed standard stream: ") +
               std::strerror(error));
}

}  // namespace

Result<Ok, std::string> open_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (is_open(fd))
            continue;
        // The lowest free number is this one, since those below it are open by now; dup2 makes sure.
        const int opened = ::open("/dev/null", (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (opened < 0)
            return failed(errno);
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            const int error = errno;
            ::close(opened);
            if (!moved)
                return failed(error);
        }
    }
    return Ok{};
}

}  // namespace gf::ui
