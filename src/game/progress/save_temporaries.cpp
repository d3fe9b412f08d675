#include "game/progress/save_temporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

namespace gf {

namespace {

constexpr int kHexDigits = 12;
constexpr std::string_view kSuffix = ".tmp";
constexpr std::array<std::string_view, 2> kStems{"progress.save.", "backup.save."};
// How often a held lock is asked for again: short beside the moment other saves hold theirs.
constexpr std::chrono::milliseconds kLockRetry{10};

bool is_lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Removes `path` if it is an unheld regular temporary; a name that changes file meanwhile stays.
bool remove_if_stale(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    // The file opened is the regular one looked at.
    struct stat opened {};
    const bool looked_at =
        ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    if (looked_at && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Held by us now: no save owns it. Still the same file under that name, so it goes.
        if (names_file(path, fd))
            removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

bool names_file(const std::string& path, int fd) {
    struct stat named {};
    struct stat opened {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

std::string temporary_name(const std::string& stem) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        // No randomness to be had this early: the process id, the time and a count still set the
        // name apart, and a name that is taken anyway is only tried again.
        auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        bits = (static_cast<std::uint64_t>(::getpid()) << 40) ^ now ^ counter.fetch_add(1);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = stem + ".";
    for (int i = 0; i < kHexDigits; ++i)
        name.push_back(kHex[(bits >> (4 * i)) & 0xF]);
    return name + std::string(kSuffix);
}

bool is_save_temporary(std::string_view file_name) {
    for (std::string_view stem : kStems) {
        if (file_name.size() != stem.size() + kHexDigits + kSuffix.size() || !file_name.starts_with(stem) ||
            !file_name.ends_with(kSuffix))
            continue;
        std::string_view digits = file_name.substr(stem.size(), kHexDigits);
        bool hex = true;
        for (char c : digits)
            hex = hex && is_lower_hex(c);
        if (hex)
            return true;
    }
    return false;
}

Hold hold_temporary(int fd) {
    // Asked for again and again rather than waited for, so that the wait has an end.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A file system without locks refuses every cleaner's lock too, so nothing there is ever taken.
        if (errno != EWOULDBLOCK)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return Hold::Busy;
        std::this_thread::sleep_for(kLockRetry);
    }
    // A cleaner that took the file between its creation and our lock has removed its name by now.
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0 ? Hold::Held : Hold::Gone;
}

int remove_stale_temporaries(const std::filesystem::path& folder) {
    std::error_code code;
    std::filesystem::directory_iterator entries(folder, code);
    if (code)
        return 0;
    int removed = 0;
    for (auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(code)) {
        if (code)
            break;
        const std::filesystem::path& path = entries->path();
        if (is_save_temporary(path.filename().native()) && remove_if_stale(path.native()))
            ++removed;
    }
    return removed;
}

}  // namespace gf
