#include "game/progress/progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "base/utf8.h"

namespace gf {

namespace {

using world::IoError;
using world::IoErrorKind;

// Joining a name to a path: the name alone after an empty path, the name when it is absolute,
// otherwise one slash between them.
std::string join(std::string path, std::string_view name) {
    if (path.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    if (path.back() != '/') path.push_back('/');
    path += name;
    return path;
}

IoError os_error(int code, std::string_view what) {
    IoErrorKind kind = code == ENOENT ? IoErrorKind::NotFound
                       : code == EACCES || code == EPERM ? IoErrorKind::PermissionDenied
                                                         : IoErrorKind::Other;
    return IoError{kind, std::string(what) + ": " + std::strerror(code) + " (os error " + std::to_string(code) + ")"};
}

IoError fs_error(const std::error_code& code, std::string_view what) { return os_error(code.value(), what); }

// Writes the whole text to a new file and flushes it to the disk.
Result<Ok, IoError> write_flushed(const std::string& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Err(os_error(errno, "Could not create " + path));
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int code = n < 0 ? errno : EIO;
            ::close(fd);
            return Err(os_error(code, "Could not write " + path));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        return Err(os_error(code, "Could not flush " + path));
    }
    if (::close(fd) != 0) return Err(os_error(errno, "Could not close " + path));
    return Ok{};
}

// File work of all saves, one at a time, and the newest save written so far per file.
std::mutex& save_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::string, std::uint64_t>& newest_written() {
    static std::map<std::string, std::uint64_t> written;
    return written;
}
std::atomic<std::uint64_t> next_sequence{1};

}  // namespace

PlayerProgress PlayerProgress::create(std::string character_name) {
    PlayerProgress progress;
    progress.character_name = std::move(character_name);
    return progress;
}

Result<std::string, notation::WriteError> PlayerProgress::to_notation() const { return notation::to_text(*this); }

Result<PlayerProgress, notation::NotationError> PlayerProgress::from_notation(std::string_view text) {
    return notation::from_text<PlayerProgress>(text);
}

std::filesystem::path saves_dir(std::string_view organisation, std::string_view application) {
    std::string base;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] == '/') {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        base = join(join(home != nullptr ? home : "/", ".local"), "share");
    }
    return join(join(join(base, organisation), application), "saves");
}

std::filesystem::path progress_save_path(std::string_view profile) {
    return join(join(saves_dir("Marrowtide", "glimmerfen").string(), profile), "progress.save");
}

SaveRequest request_save(PlayerProgress progress, std::string profile) {
    return SaveRequest{std::move(progress), std::move(profile), next_sequence.fetch_add(1)};
}

Result<Ok, IoError> run_save(SaveRequest request, const ConsoleSink& console) {
    // The text is made before any file is touched, so a progress that cannot be written leaves the
    // disk as it was.
    auto text = request.progress.to_notation();
    if (!text) return Err(IoError{IoErrorKind::Other, text.error().message});

    std::string path = progress_save_path(request.profile).string();
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::string backup = join(folder, "backup.save");
    std::string temporary = join(folder, "progress.save.tmp");

    std::lock_guard lock(save_mutex());
    std::uint64_t& newest = newest_written()[path];
    // A newer save already reached the disk; this older one must not replace it.
    if (request.sequence < newest) return Ok{};

    std::error_code code;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, code);
        if (code) return Err(fs_error(code, "Could not create " + folder));
    }
    console("Saving game to " + path);

    if (auto written = write_flushed(temporary, *text); !written) {
        std::filesystem::remove(temporary, code);
        return Err(std::move(written).error());
    }
    auto status = std::filesystem::symlink_status(path, code);
    if (!code && std::filesystem::exists(status)) {
        std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, code);
        if (code) {
            IoError error = fs_error(code, "Could not keep the previous save as " + backup);
            std::filesystem::remove(temporary, code);
            return Err(std::move(error));
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        IoError error = os_error(errno, "Could not move the new save into place at " + path);
        std::filesystem::remove(temporary, code);
        return Err(std::move(error));
    }
    newest = request.sequence;
    return Ok{};
}

Result<Ok, IoError> save_progress(PlayerProgress progress, std::string profile, const ConsoleSink& console) {
    return run_save(request_save(std::move(progress), std::move(profile)), console);
}

Result<PlayerProgress, IoError> load_progress(std::string_view profile) {
    std::string path = progress_save_path(profile).string();
    std::string text;
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Err(os_error(errno, "Could not open " + path));
        char buffer[1 << 14];
        while (true) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                int code = errno;
                ::close(fd);
                return Err(os_error(code, "Could not read " + path));
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    if (!gf::is_valid_utf8(text)) {
        return Err(IoError{IoErrorKind::InvalidData, "stream did not contain valid UTF-8"});
    }
    auto progress = PlayerProgress::from_notation(text);
    if (!progress) return Err(IoError{IoErrorKind::InvalidData, progress.error().display()});
    return std::move(progress).value();
}

SaveFinished save_finished_message(const Result<Ok, IoError>& result) {
    if (result) return SaveFinished{};
    return SaveFinished{"Saving progress failed: " + result.error().display()};
}

ProgressLoaded progress_loaded_message(Result<PlayerProgress, IoError> result) {
    if (!result) return ProgressLoaded{Err(result.error().display())};
    return ProgressLoaded{std::move(result).value()};
}

}  // namespace gf
