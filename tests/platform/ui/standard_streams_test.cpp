// Standard descriptors that the game was started without are opened on /dev/null (standard input for
// reading, output and error for writing) before anything else can take their numbers; those that were
// open are left as they were. Each case runs in a child process, which closes its own.
#include "platform/ui/standard_streams.h"
#include "support/child_wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace gf::ui {
namespace {

// What a child found wrong, as its exit status.
enum Finding {
    kAsItShould = 0,
    kFailed = 2,      // open_closed_standard_streams returned an error
    kNotDevNull = 3,  // a closed one is open on something else, or not at all
    kWrongMode = 4,   // opened for the wrong direction
    kChanged = 5,     // one that was open points elsewhere now
    kTakenAgain = 6,  // a pipe made afterwards took a standard number
};

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<Identity> identity(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

[[noreturn]] void check_in_child(const std::vector<int>& closed) {
    std::optional<Identity> before[3];
    for (int fd = 0; fd < 3; ++fd)
        before[fd] = identity(fd);
    for (int fd : closed)
        ::close(fd);
    if (!open_closed_standard_streams())
        std::_Exit(kFailed);
    struct stat null {};
    if (::stat("/dev/null", &null) != 0)
        std::_Exit(kFailed);
    for (int fd = 0; fd < 3; ++fd) {
        const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            std::_Exit(kNotDevNull);
        if (was_closed) {
            if (!S_ISCHR(info.st_mode) || info.st_rdev != null.st_rdev)
                std::_Exit(kNotDevNull);
            const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
            if (mode != (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY))
                std::_Exit(kWrongMode);
        } else if (info.st_dev != before[fd]->device || info.st_ino != before[fd]->inode) {
            std::_Exit(kChanged);
        }
    }
    int ends[2];
    if (::pipe(ends) != 0 || ends[0] < 3 || ends[1] < 3)
        std::_Exit(kTakenAgain);
    std::_Exit(kAsItShould);
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndOpenOnesAreLeftAsTheyWere) {
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        std::string name = "closed:";
        for (int fd : closed)
            name += " " + std::to_string(fd);
        SCOPED_TRACE(name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            check_in_child(closed);
        const std::optional<int> status = gf::test::ended_within(child, std::chrono::seconds(30));
        ASSERT_TRUE(status) << "the child did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), kAsItShould);
    }
}

}  // namespace
}  // namespace gf::ui
