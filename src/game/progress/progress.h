// Player progress and the save file: everything the game remembers from one run to the next (best
// scores and solution graph per solved level, the open levels, the character's name, two sets of
// dialogue ids), stored as one line of compact notation in
//   $XDG_DATA_HOME/Marrowtide/glimmerfen/saves/<profile>/progress.save   (XDG_DATA_HOME absolute)
//   $HOME/.local/share/Marrowtide/glimmerfen/saves/<profile>/progress.save   (otherwise)
// with the previous save kept beside it as "backup.save", which is never read back.
//
// Saving never loses the save that is already there, whatever else runs or fails: the text is made
// first, written and flushed to a temporary file of its own in the same folder (so two game processes
// saving at once never write into one file), the old save gets a second name as "backup.save" (a fresh
// link renamed into place, so an old backup that cannot be written is no obstacle), and only then is the
// new file renamed over "progress.save" and the folder flushed. "progress.save" is therefore always one
// complete save. A save cut short by a kill leaves its temporary behind; the next start or save
// removes such leftovers (save_temporaries.h). A save that finds a file of its own locked by another
// program for longer than kLockWait (save_temporaries.h) gives up with an error, leaving both files as
// they were. Within a process saves run one at a time and a save older than one already written is
// dropped, so the newest progress always ends up on disk.
//
// Loading reads only a regular file of at most kMaxSaveBytes, so a pipe, a device or an endless file at
// the save's path is an error rather than a hang, and it refuses anything that is not a valid progress
// record (including unusable saved graphs); it never crashes on a bad file, and no saved graph larger
// than the editor makes reaches the game. Both tasks are plain
// functions, safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/console.h"
#include "base/result.h"
#include "game/world/io_error.h"
#include "game/world/stored_graph.h"
#include "nodes/graph.h"
#include "notation/notation.h"

namespace gf {

struct LevelScores {
    Duration time;                   // the shortest run so far
    std::uint64_t active_nodes = 0;  // the fewest active nodes so far
    friend bool operator==(const LevelScores&, const LevelScores&) = default;
};

struct PlayerProgress {
    std::unordered_map<std::string, LevelScores> level_progress;        // by level short name
    std::unordered_map<std::string, nodes::ShaderNodeGraph> solutions;  // by level short name
    std::unordered_set<std::string> unlocked;                           // level short names
    std::string character_name;
    std::unordered_set<std::string> unlocked_dialogues;
    std::unordered_set<std::string> seen_dialogues;

    static PlayerProgress create(std::string character_name);
    PlayerProgress clone() const { return *this; }

    Result<std::string, notation::WriteError> to_notation() const;
    static Result<PlayerProgress, notation::NotationError> from_notation(std::string_view text);
};

// What the saves' folder is found from: XDG_DATA_HOME and HOME (null when unset), and the home folder
// of the user's own account entry, looked up only when it is needed.
struct HomeSources {
    const char* data_home = nullptr;
    const char* home = nullptr;
    std::function<std::optional<std::string>()> account_home;
};
// This process's: its environment, and its user's entry in the account database.
HomeSources process_home_sources();

// The folder of all profiles' saves: under XDG_DATA_HOME when that is an absolute path, otherwise
// under .local/share in the home folder, which is HOME when that is an absolute path and otherwise the
// account's own. With neither, an error saying so: a save then fails as any failed save does, and a
// load finds nothing.
Result<std::filesystem::path, world::IoError> saves_dir(std::string_view organisation,
                                                        std::string_view application,
                                                        const HomeSources& sources = process_home_sources());
Result<std::filesystem::path, world::IoError> progress_save_path(std::string_view profile);

// A save as the game asks for it: numbered at the moment it is asked for, so that saves finishing
// out of order cannot put older progress over newer.
struct SaveRequest {
    PlayerProgress progress;
    std::string profile;
    std::uint64_t sequence = 0;
};
SaveRequest request_save(PlayerProgress progress, std::string profile);

// Puts bytes into an open file and answers as ::write does (the count written, or -1 with errno set).
using SaveWriter = std::function<long(int fd, const char* data, std::size_t size)>;

// Where a save reports and how it writes: the program's console and ::write, unless a test captures
// the line or slows the writing down or sends it to a full device.
struct SaveIo {
    ConsoleSink console = print_line;  // gets "Saving game to {}"
    SaveWriter write;                  // empty: ::write
};

Result<Ok, world::IoError> run_save(SaveRequest request, const SaveIo& io = {});

// request_save and run_save in one call.
Result<Ok, world::IoError> save_progress(PlayerProgress progress, std::string profile, const SaveIo& io = {});

// The largest save file that loading reads: far above any real save (a few scores and graphs per
// level), far below what would strain memory.
inline constexpr std::size_t kMaxSaveBytes = std::size_t{64} << 20;
// A saved graph the editor could never have built (nodes/editor/capacity.h) is left out of the loaded
// progress with a line on `console`: the level's map preview goes with it (a level always opens on its
// own graph anyway), and the file itself stays as it is until the next save, which no longer holds it.
Result<PlayerProgress, world::IoError> load_progress(std::string_view profile,
                                                     const ConsoleSink& console = print_line);

struct SaveFinished {
    std::optional<std::string> error;
};
struct ProgressLoaded {
    Result<PlayerProgress, std::string> progress;
};
SaveFinished save_finished_message(const Result<Ok, world::IoError>& result);
ProgressLoaded progress_loaded_message(Result<PlayerProgress, world::IoError> result);

}  // namespace gf

namespace gf::notation {

template <>
struct Description<LevelScores> {
    static constexpr std::string_view name = "LevelScores";
    static constexpr auto fields =
        std::tuple{field("time", &LevelScores::time), field("active_nodes", &LevelScores::active_nodes)};
};

template <>
struct Description<PlayerProgress> {
    using T = PlayerProgress;
    static constexpr std::string_view name = "PlayerProgress";
    static constexpr auto fields = std::tuple{field("level_progress", &T::level_progress),
                                              field("solutions", &T::solutions),
                                              field("unlocked", &T::unlocked),
                                              field("character_name", &T::character_name),
                                              field("unlocked_dialogues", &T::unlocked_dialogues),
                                              field("seen_dialogues", &T::seen_dialogues)};
};

}  // namespace gf::notation
