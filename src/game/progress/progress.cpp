#include "game/progress/progress.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "base/write_in_flight.h"
#include "game/progress/save_temporaries.h"
#include "nodes/editor/capacity.h"

namespace gf {

namespace {

using world::IoError;
using world::IoErrorKind;

// Joining a name to a path: the name alone after an empty path, the name when it is absolute,
// otherwise one slash between them.
std::string join(std::string path, std::string_view name) {
    if (path.empty() || (!name.empty() && name.front() == '/'))
        return std::string(name);
    if (path.back() != '/')
        path.push_back('/');
    path += name;
    return path;
}

IoError os_error(int code, std::string_view what) {
    IoErrorKind kind = code == ENOENT                    ? IoErrorKind::NotFound
                       : code == EACCES || code == EPERM ? IoErrorKind::PermissionDenied
                                                         : IoErrorKind::Other;
    return IoError{
        kind, std::string(what) + ": " + std::strerror(code) + " (os error " + std::to_string(code) + ")"};
}

IoError fs_error(const std::error_code& code, std::string_view what) {
    return os_error(code.value(), what);
}

bool is_absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The home folder in the user's own entry of the account database, when it has one.
std::optional<std::string> account_home_folder() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr)
        return std::nullopt;
    return std::string(found->pw_dir);
}

// Not an errno: the lock of a save's file stayed with another program for all of kLockWait.
constexpr int kLockHeld = -1;

// The error of a step that locks `file`: the system's reason, or the lock that was never let go.
IoError locking_error(int code, std::string_view what, std::string_view file) {
    if (code != kLockHeld)
        return os_error(code, what);
    return IoError{IoErrorKind::Other, std::string(what) + ": another program has kept " + std::string(file) +
                                           " locked for " + std::to_string(kLockWait.count()) + " seconds"};
}

// Closes a descriptor when the scope ends, whichever way it ends.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the outcome (a delayed write error can surface only here).
    int close() { return ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

// How many taken names a save tries before it gives up; with 48 random bits only a folder full of
// leftovers could use them up.
constexpr int kNameAttempts = 64;

// Creates a new file under a fresh name beside `stem`, held (save_temporaries.h); never opens anything
// that already exists.
Result<std::pair<int, std::string>, int> create_fresh_file(const std::string& stem) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name(stem);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return Err(errno);
        if (fd < 0)
            continue;
        // Held from now until it has its final name, so that no start or save of another game takes
        // it for a leftover.
        const Hold hold = hold_temporary(fd);
        if (hold == Hold::Held)
            return std::pair{fd, name};
        // Someone other than a cleaner keeps the new file locked; it goes rather than stay behind.
        if (hold == Hold::Busy && names_file(name, fd))
            ::unlink(name.c_str());
        ::close(fd);
        if (hold == Hold::Busy)
            return Err(kLockHeld);
    }
    return Err(EEXIST);
}

// Gives the file at `path` a second, fresh name beside `stem`, without touching its content.
Result<std::string, int> link_fresh_name(const std::string& path, const std::string& stem) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name(stem);
        if (::link(path.c_str(), name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            return Err(errno);
    }
    return Err(EEXIST);
}

// Writes the whole text and flushes it to the disk.
Result<Ok, int> write_flushed(int fd, std::string_view text, const SaveWriter& write) {
    std::size_t written = 0;
    while (written < text.size()) {
        long n = write ? write(fd, text.data() + written, text.size() - written)
                       : ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Err(errno);
        if (n == 0)
            return Err(EIO);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return Err(errno);
    return Ok{};
}

// Whether the thing at `path` is a save worth keeping as the backup: a regular file (or a link to one)
// of a size that loading would read. A pipe, a device or an oversized file is not a save, and keeping
// it would only push the real previous save out of "backup.save".
bool is_keepable_save(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= kMaxSaveBytes;
}

// A fresh second name of the save at `path`, held like any temporary by the lock on the save's own
// file. Another game may put its save in place meanwhile; a name made of that newer, unheld file is
// dropped and made again. A save that cannot be opened goes unheld; its passing name lives for two calls.
// A save that another program keeps locked past kLockWait is kLockHeld, and nothing is linked.
Result<std::string, int> held_link(const std::string& path, const std::string& backup,
                                   std::optional<FileDescriptor>& save) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        save.emplace(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        // A save that lost its name meanwhile is caught below: the link is then of another file.
        if (save->get() >= 0 && hold_temporary(save->get()) == Hold::Busy)
            return Err(kLockHeld);
        auto linked = link_fresh_name(path, backup);
        if (!linked || save->get() < 0 || names_file(*linked, save->get()))
            return linked;
        ::unlink(linked->c_str());
    }
    return Err(EAGAIN);
}

// Keeps the save at `path` as `backup` by names alone: a fresh link renamed over the old backup needs
// write access to the folder only, never to the old backup, and leaves "progress.save" in place the
// whole time. Where the file system (or its hard-link protection) refuses the link, the save itself is
// renamed to the backup instead, which still needs nothing of the old backup.
Result<Ok, int> keep_as_backup(const std::string& path, const std::string& backup) {
    std::optional<FileDescriptor> save;
    auto linked = held_link(path, backup, save);
    if (!linked) {
        int code = linked.error();
        if (code != EPERM && code != EOPNOTSUPP && code != EMLINK && code != ENOSYS)
            return Err(code);
        if (::rename(path.c_str(), backup.c_str()) != 0)
            return Err(errno);
        return Ok{};
    }
    int code = ::rename(linked->c_str(), backup.c_str()) == 0 ? 0 : errno;
    // A rename between two names of one file does nothing and still succeeds. That happens when
    // another game saving at the same moment has just made "backup.save" a name of this same save;
    // the fresh name is then still there, and goes now.
    ::unlink(linked->c_str());
    if (code != 0)
        return Err(code);
    return Ok{};
}

// Makes the renames in `folder` durable. A file system that cannot flush a folder says so with EINVAL;
// there is nothing more to do then.
Result<Ok, int> flush_folder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Err(errno);
    FileDescriptor closer(fd);
    if (::fsync(fd) != 0 && errno != EINVAL)
        return Err(errno);
    return Ok{};
}

// File work of all saves of this process, one at a time, and the newest save written so far per file.
std::mutex& save_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::string, std::uint64_t>& newest_written() {
    static std::map<std::string, std::uint64_t> written;
    return written;
}
std::atomic<std::uint64_t> next_sequence{1};

// Leaves out every saved graph that the editor could never have built: its shaders would have a
// statement per node and could hold the game up for minutes.
void refuse_oversized_solutions(PlayerProgress& progress, const ConsoleSink& console) {
    for (auto it = progress.solutions.begin(); it != progress.solutions.end();) {
        auto why = nodes::beyond_editor_room(it->second);
        if (!why) {
            ++it;
            continue;
        }
        if (console) {
            console("Not loading the saved graph of level \"" + it->first + "\": it has " + *why +
                    "; its saved solution and map preview are left out, the level opens on its own graph, "
                    "and the next save drops it");
        }
        it = progress.solutions.erase(it);
    }
}

}  // namespace

PlayerProgress PlayerProgress::create(std::string character_name) {
    PlayerProgress progress;
    progress.character_name = std::move(character_name);
    return progress;
}

Result<std::string, notation::WriteError> PlayerProgress::to_notation() const {
    return notation::to_text(*this);
}

Result<PlayerProgress, notation::NotationError> PlayerProgress::from_notation(std::string_view text) {
    return notation::from_text<PlayerProgress>(text);
}

HomeSources process_home_sources() {
    return HomeSources{.data_home = std::getenv("XDG_DATA_HOME"),
                       .home = std::getenv("HOME"),
                       .account_home = account_home_folder};
}

Result<std::filesystem::path, IoError> saves_dir(std::string_view organisation, std::string_view application,
                                                 const HomeSources& sources) {
    std::string base;
    if (is_absolute(sources.data_home)) {
        base = sources.data_home;
    } else {
        std::optional<std::string> home;
        if (is_absolute(sources.home))
            home = sources.home;
        else if (sources.account_home)
            home = sources.account_home();
        if (!home || !is_absolute(home->c_str())) {
            return Err(IoError{IoErrorKind::NotFound,
                               "Could not find a folder for the saves: neither XDG_DATA_HOME nor HOME is an "
                               "absolute path, and the user's account names no home folder"});
        }
        base = join(join(*home, ".local"), "share");
    }
    return std::filesystem::path(join(join(join(base, organisation), application), "saves"));
}

Result<std::filesystem::path, IoError> progress_save_path(std::string_view profile) {
    GF_TRY(folder, saves_dir("Marrowtide", "glimmerfen"));
    return std::filesystem::path(join(join(folder.string(), profile), "progress.save"));
}

SaveRequest request_save(PlayerProgress progress, std::string profile) {
    return SaveRequest{std::move(progress), std::move(profile), next_sequence.fetch_add(1)};
}

Result<Ok, IoError> run_save(SaveRequest request, const SaveIo& io) {
    // The text is made before any file is touched, so a progress that cannot be written leaves the
    // disk as it was.
    auto text = request.progress.to_notation();
    if (!text)
        return Err(IoError{IoErrorKind::Other, text.error().message});

    GF_TRY(save_path, progress_save_path(request.profile));
    std::string path = save_path.string();
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::string backup = join(folder, "backup.save");

    std::lock_guard lock(save_mutex());
    // Until the save has its name and its folder is flushed, a program ended at once by the display's
    // loss waits for it (base/write_in_flight.h).
    WriteInFlight writing;
    std::uint64_t& newest = newest_written()[path];
    // A newer save already reached the disk; this older one must not replace it.
    if (request.sequence < newest)
        return Ok{};

    std::error_code code;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, code);
        if (code)
            return Err(fs_error(code, "Could not create " + folder));
        // Saves of this process run one at a time, and others hold theirs: what is free is left over.
        remove_stale_temporaries(folder);
    }
    // A folder where the save belongs can never be replaced by a file; say so before writing anything.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT)
            return Err(os_error(errno, "Could not look at the save at " + path));
    } else if (S_ISDIR(existing.st_mode)) {
        return Err(os_error(EISDIR, "Could not replace the save at " + path));
    }
    if (io.console)
        io.console("Saving game to " + path);

    const std::string write_failed = "Could not write the new save for " + path;
    auto created = create_fresh_file(path);
    if (!created)
        return Err(locking_error(created.error(), write_failed, "the new file"));
    auto [fd, temporary] = std::move(*created);
    FileDescriptor file(fd);
    // The lock lives with the file's open description: this second descriptor keeps the new save held
    // after the first is closed, until it has its final name.
    FileDescriptor held(::dup(fd));
    auto written = write_flushed(file.get(), *text, io.write);
    if (written && file.close() != 0)
        written = Err(errno);
    if (!written) {
        ::unlink(temporary.c_str());
        return Err(os_error(written.error(), write_failed));
    }

    if (is_keepable_save(path)) {
        if (auto kept = keep_as_backup(path, backup); !kept) {
            ::unlink(temporary.c_str());
            return Err(locking_error(kept.error(), "Could not keep the previous save as " + backup, path));
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        IoError error = os_error(errno, "Could not move the new save into place at " + path);
        ::unlink(temporary.c_str());
        return Err(std::move(error));
    }
    newest = request.sequence;
    if (auto flushed = flush_folder(folder); !flushed) {
        return Err(os_error(flushed.error(), "Could not flush the save folder " + folder));
    }
    return Ok{};
}

Result<Ok, IoError> save_progress(PlayerProgress progress, std::string profile, const SaveIo& io) {
    return run_save(request_save(std::move(progress), std::move(profile)), io);
}

Result<PlayerProgress, IoError> load_progress(std::string_view profile, const ConsoleSink& console) {
    GF_TRY(save_path, progress_save_path(profile));
    std::string path = save_path.string();
    // What a save cut short by a kill left beside the file.
    remove_stale_temporaries(std::filesystem::path(path).parent_path());
    const std::string read_failed = "Could not read " + path;
    const IoError too_large{IoErrorKind::InvalidData, path + " is larger than 64 MiB, too large for a save"};
    // Opened without waiting, so that a pipe at the save's path cannot hold the title screen for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Err(os_error(errno, "Could not open " + path));
    FileDescriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Err(os_error(errno, read_failed));
    if (S_ISDIR(info.st_mode))
        return Err(os_error(EISDIR, read_failed));
    if (!S_ISREG(info.st_mode)) {
        return Err(IoError{IoErrorKind::InvalidData, read_failed + ": not a regular file"});
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSaveBytes)
        return Err(too_large);
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // The size is only a hint: a file that grows while it is read still stops at the limit.
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 14];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Err(os_error(errno, read_failed));
        if (n == 0)
            break;
        if (text.size() + static_cast<std::size_t>(n) > kMaxSaveBytes)
            return Err(too_large);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (!gf::is_valid_utf8(text)) {
        return Err(IoError{IoErrorKind::InvalidData, "stream did not contain valid UTF-8"});
    }
    auto progress = PlayerProgress::from_notation(text);
    if (!progress)
        return Err(IoError{IoErrorKind::InvalidData, progress.error().display()});
    refuse_oversized_solutions(*progress, console);
    return std::move(progress).value();
}

SaveFinished save_finished_message(const Result<Ok, IoError>& result) {
    if (result)
        return SaveFinished{};
    return SaveFinished{"Saving progress failed: " + result.error().display()};
}

ProgressLoaded progress_loaded_message(Result<PlayerProgress, IoError> result) {
    if (!result)
        return ProgressLoaded{Err(result.error().display())};
    return ProgressLoaded{std::move(result).value()};
}

}  // namespace gf
