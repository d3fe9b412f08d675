// The save file against a hostile machine: two game processes saving at once, and a table of things
// that can stand in the save folder or go wrong on the disk. Whatever happens, "progress.save" is one
// complete save or nothing the game wrote, the last good save is never lost, and loading never hangs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/progress/progress.h"
#include "support/save_folder.h"

namespace {

namespace fs = std::filesystem;
using gf::PlayerProgress;
using gf::test::read_file;
using namespace std::chrono_literals;

PlayerProgress named(std::string name) {
    PlayerProgress progress = PlayerProgress::create(std::move(name));
    progress.level_progress["floor"] = gf::LevelScores{{3, 500'000'000}, 1};
    progress.solutions["floor"] = gf::nodes::ShaderNodeGraph::create();
    progress.unlocked = {"floor", "yinput"};
    return progress;
}

const gf::SaveIo kQuiet{.console = [](std::string_view) {}};

// What a load gives, in one comparable text: the character's name, or "error: " and the error.
std::string describe(const gf::Result<PlayerProgress, gf::world::IoError>& loaded) {
    return loaded ? loaded->character_name : "error: " + loaded.error().display();
}

// Loads on a thread of its own, so that a load that waits for ever fails the test instead of stopping
// it; a load stuck opening a pipe is set free by opening the pipe's other end.
std::string load_within_seconds(const fs::path& save) {
    auto load = std::async(std::launch::async, [] { return describe(gf::load_progress("offline_profile")); });
    if (load.wait_for(10s) == std::future_status::ready)
        return load.get();
    ADD_FAILURE() << "loading did not return";
    int writer = ::open(save.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    return load.get();
}

// What a file in the save folder holds: the name in the save it contains, "folder", "missing", or
// "unreadable".
std::string holds(const fs::path& path) {
    std::error_code code;
    auto status = fs::symlink_status(path, code);
    if (code || !fs::exists(status))
        return "missing";
    if (fs::is_directory(status))
        return "folder";
    if (!fs::is_regular_file(status))
        return "unreadable";
    auto progress = PlayerProgress::from_notation(read_file(path));
    return progress ? progress->character_name : "unreadable";
}

// Everything in the folder besides the save, its backup and what a row put there itself.
std::vector<std::string> leftovers(const fs::path& folder, const std::set<std::string>& expected) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name != "progress.save" && name != "backup.save" && !expected.count(name))
            names.push_back(name);
    }
    return names;
}

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Each row starts from two good saves, "second" in progress.save and "first" in backup.save, puts its
// fault in place and then saves "third". Texts may name {save} and {backup}.
struct Fault {
    const char* name;
    std::function<void(const gf::test::SaveFolder&)> inject;
    gf::SaveWriter writer;
    std::string load_before;              // what loading gives with the fault in place
    std::string save_error;               // the save's error text; empty when the save succeeds
    std::string load_after;               // what loading gives after the save
    std::string backup_after;             // what backup.save holds after the save
    std::set<std::string> left_in_place;  // names of the row's own things that stay in the folder
};

std::string fill(std::string text, const gf::test::SaveFolder& at) {
    for (auto [key, value] : {std::pair{std::string("{save}"), at.save.string()},
                              std::pair{std::string("{backup}"), at.backup.string()}}) {
        for (auto found = text.find(key); found != std::string::npos; found = text.find(key))
            text.replace(found, key.size(), value);
    }
    return text;
}

// Writes every byte to the full device instead of the file, as a disk with no space left would.
long write_to_full_disk(int, const char* data, std::size_t size) {
    static int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    return ::write(full, data, size);
}

void replace_save_with(const gf::test::SaveFolder& at, const std::function<void(const char*)>& make) {
    fs::remove(at.save);
    make(at.save.c_str());
}

TEST(SaveFaults, EachFaultHasItsOutcomeAndTheLastGoodSaveSurvives) {
    const std::string not_regular = "error: Could not read {save}: not a regular file";
    const Fault faults[] = {
        {.name = "backup.save is read-only",
         .inject =
             [](const auto& at) {
                 fs::permissions(at.backup, fs::perms::owner_read | fs::perms::group_read);
             },
         .load_before = "second",
         .load_after = "third",
         .backup_after = "second"},
        {.name = "a folder at backup.save",
         .inject =
             [](const auto& at) {
                 fs::remove(at.backup);
                 gf::test::write_file(at.backup / "keepsake", "not ours");
             },
         .load_before = "second",
         .save_error = "Could not keep the previous save as {backup}: Is a directory (os error 21)",
         .load_after = "second",
         .backup_after = "folder"},
        {.name = "a folder at progress.save",
         .inject =
             [](const auto& at) {
                 replace_save_with(at, [](const char* path) { EXPECT_EQ(::mkdir(path, 0755), 0); });
             },
         .load_before = "error: Could not read {save}: Is a directory (os error 21)",
         .save_error = "Could not replace the save at {save}: Is a directory (os error 21)",
         .load_after = "error: Could not read {save}: Is a directory (os error 21)",
         .backup_after = "first"},
        // The name a save with a fixed temporary file would have used; a leftover there blocks nothing.
        {.name = "a folder at the temporary file's name",
         .inject = [](const auto& at) { fs::create_directory(at.folder / "progress.save.tmp"); },
         .load_before = "second",
         .load_after = "third",
         .backup_after = "second",
         .left_in_place = {"progress.save.tmp"}},
        {.name = "a full disk",
         .writer = write_to_full_disk,
         .load_before = "second",
         .save_error = "Could not write the new save for {save}: No space left on device (os error 28)",
         .load_after = "second",
         .backup_after = "first"},
        // A pipe is not a save: loading does not wait for a writer, and saving replaces it without
        // pushing the real previous save out of backup.save.
        {.name = "a pipe at progress.save",
         .inject =
             [](const auto& at) {
                 replace_save_with(at, [](const char* path) { EXPECT_EQ(::mkfifo(path, 0644), 0); });
             },
         .load_before = not_regular,
         .load_after = "third",
         .backup_after = "first"},
        {.name = "a link to an endless file at progress.save",
         .inject =
             [](const auto& at) {
                 replace_save_with(at, [](const char* path) { EXPECT_EQ(::symlink("/dev/zero", path), 0); });
             },
         .load_before = not_regular,
         .load_after = "third",
         .backup_after = "first"},
        // What another game saving at the same moment leaves between its two renames: backup.save is
        // a second name of the save itself, so keeping the save as the backup is a rename that does
        // nothing, and must still leave no extra name behind.
        {.name = "backup.save a second name of progress.save",
         .inject =
             [](const auto& at) {
                 fs::remove(at.backup);
                 fs::create_hard_link(at.save, at.backup);
             },
         .load_before = "second",
         .load_after = "third",
         .backup_after = "second"},
        // A sparse file: a byte over the limit in size, no disk space taken.
        {.name = "a file larger than a save can be at progress.save",
         .inject =
             [](const auto& at) {
                 replace_save_with(at, [](const char* path) {
                     ::close(::open(path, O_WRONLY | O_CREAT, 0644));
                     EXPECT_EQ(::truncate(path, static_cast<off_t>(gf::kMaxSaveBytes) + 1), 0);
                 });
             },
         .load_before = "error: {save} is larger than 64 MiB, too large for a save",
         .load_after = "third",
         .backup_after = "first"},
    };

    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        gf::test::SaveFolder at;
        ASSERT_TRUE(gf::save_progress(named("first"), "offline_profile", kQuiet));
        ASSERT_TRUE(gf::save_progress(named("second"), "offline_profile", kQuiet));
        ASSERT_EQ(holds(at.backup), "first");
        if (fault.inject)
            fault.inject(at);

        // The files as they stand before the save, to tell later whether the save wrote into them.
        fs::path old_backup = at.temp.path() / "old-backup";
        bool backup_was_file = fs::is_regular_file(fs::symlink_status(at.backup));
        std::string old_backup_held = holds(at.backup);
        if (backup_was_file)
            fs::create_hard_link(at.backup, old_backup);
        ino_t old_save = inode_of(at.save);

        EXPECT_EQ(load_within_seconds(at.save), fill(fault.load_before, at));

        gf::CapturedConsole console;
        auto saved = gf::save_progress(named("third"), "offline_profile",
                                       {.console = console.sink(), .write = fault.writer});
        EXPECT_EQ(saved ? std::string() : saved.error().display(), fill(fault.save_error, at));

        EXPECT_EQ(load_within_seconds(at.save), fill(fault.load_after, at));
        EXPECT_EQ(holds(at.backup), fault.backup_after);
        EXPECT_EQ(leftovers(at.folder, fault.left_in_place), std::vector<std::string>{});
        // The old backup is replaced by a name, never written into; a kept save is the very file that
        // was progress.save, not a copy of it.
        if (backup_was_file) {
            EXPECT_EQ(holds(old_backup), old_backup_held);
        }
        if (fault.backup_after == "second") {
            EXPECT_EQ(inode_of(at.backup), old_save);
        }
        // The console line comes once the save knows where it goes.
        bool folder_in_the_way = fault.save_error.starts_with("Could not replace");
        EXPECT_EQ(console.lines.size(), folder_in_the_way ? 0u : 1u);
    }
}

// A writer that hands over the text in small pieces with pauses, so that two processes' saves overlap.
gf::SaveWriter slowed(std::size_t piece) {
    return [piece](int fd, const char* data, std::size_t size) -> long {
        std::this_thread::sleep_for(200us);
        return ::write(fd, data, std::min(size, piece));
    };
}

// Saves `progress` in a child process once `go` is readable; the child's exit status is the outcome.
pid_t save_in_child(int go, const PlayerProgress& progress, std::size_t piece) {
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    char start = 0;
    bool ok = ::read(go, &start, 1) == 1 &&
              gf::save_progress(progress.clone(), "offline_profile",
                                {.console = [](std::string_view) {}, .write = slowed(piece)})
                  .has_value();
    ::_exit(ok ? 0 : 1);
}

TEST(SaveFaults, TwoProcessesSavingAtOnceLeaveOneWholeSave) {
    gf::test::SaveFolder at;
    // A large and a small save: with one shared temporary file, the small one's text would end in the
    // large one's tail.
    const PlayerProgress large = named(std::string(256 * 1024, 'L'));
    const PlayerProgress small = named("small");
    const std::set<std::string> whole = {"start", large.character_name, small.character_name};
    ASSERT_TRUE(gf::save_progress(named("start"), "offline_profile", kQuiet));

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[] = {save_in_child(go[0], large, 4096), save_in_child(go[0], small, 16)};
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[1]);

        // While both write, every look at the save finds one whole progress.
        int looks = 0;
        int finished = 0;
        int statuses[2] = {-1, -1};
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (finished < 2 && std::chrono::steady_clock::now() < deadline) {
            auto loaded = gf::load_progress("offline_profile");
            ++looks;
            if (!loaded) {
                ADD_FAILURE() << "look " << looks << ": " << loaded.error().display();
            } else {
                EXPECT_EQ(whole.count(loaded->character_name), 1u) << "look " << looks;
            }
            for (int i = 0; i < 2; ++i) {
                int status = 0;
                if (statuses[i] == -1 && ::waitpid(children[i], &status, WNOHANG) == children[i]) {
                    statuses[i] = status;
                    ++finished;
                }
            }
        }
        ASSERT_EQ(finished, 2) << "the saves did not end";
        for (int status : statuses)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        std::string last = describe(gf::load_progress("offline_profile"));
        EXPECT_TRUE(last == large.character_name || last == small.character_name) << last.substr(0, 200);
        EXPECT_EQ(leftovers(at.folder, {}), std::vector<std::string>{});
    }
}

}  // namespace
