// Another program that keeps a file locked: a child process of the test that takes an exclusive flock
// on the file, says so, and keeps it until `release` (or the end of the holder). Made before any other
// child of the test (the game) starts, and its pipes close on exec, so that no other process keeps the
// holder waiting.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace gf::test {

class LockHolder {
  public:
    explicit LockHolder(const std::filesystem::path& file) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(release_, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe in the child of a threaded process.
            ::close(ready[0]);
            ::close(release_[1]);
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)::write(ready[1], &held, 1);
            // Until the test writes to its end or closes it.
            (void)::read(release_[0], &held, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        release_[0] = -1;
        char held = 0;
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the child holds the lock now.
    bool held() const { return held_; }

    // Lets go of the lock and waits for the child to end.
    void release() {
        if (release_[1] >= 0)
            ::close(std::exchange(release_[1], -1));
        if (pid_ > 0)
            ::waitpid(std::exchange(pid_, -1), nullptr, 0);
        held_ = false;
    }

  private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

}  // namespace gf::test
