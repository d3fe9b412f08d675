// The temporary files a save makes beside "progress.save": the new text is written under
// "progress.save.<12 hex digits>.tmp" and the previous save gets a passing second name
// "backup.save.<12 hex digits>.tmp" before both are renamed into place. A save killed part-way leaves
// such a name behind; `remove_stale_temporaries` clears them at the next start and the next save.
//
// A name in use is always held: the save that made it keeps an exclusive lock (flock) on the file
// from the moment it exists until it has its final name, so removing only what can be locked at once
// never takes a file from under another game saving at the same moment. Nothing but regular files of
// exactly these two namings is ever removed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace gf {

// A fresh name "<stem>.<12 hex digits>.tmp" that no other save is using.
std::string temporary_name(const std::string& stem);

// Whether `file_name` (a bare name, no folder) is a temporary of "progress.save" or "backup.save".
bool is_save_temporary(std::string_view file_name);

// How long a save waits for a lock that someone else holds. A cleaner holds a file for a moment and
// another game's save holds its files for the few milliseconds of a write; a lock held longer belongs
// to a program that keeps the file locked, and a save waiting on it without end would never report
// and would hold up the quit, which waits for the save to finish.
inline constexpr std::chrono::seconds kLockWait{5};

enum class Hold {
    Held,  // the lock is ours (or the file system has none, and no cleaner can take the file either)
    Gone,  // the file lost its last name meanwhile: a cleaner removed it or another save replaced it
    Busy,  // someone else still held the lock after `kLockWait`
};

// Takes the exclusive lock of a temporary's file, waiting up to `kLockWait` for whoever holds it.
Hold hold_temporary(int fd);

// Whether the name `path` (not followed when it is a link) and the open file `fd` are one file.
bool names_file(const std::string& path, int fd);

// Removes the stale temporaries in `folder` (no sub-folders); what cannot be read or removed stays.
// Returns how many were removed.
int remove_stale_temporaries(const std::filesystem::path& folder);

}  // namespace gf
