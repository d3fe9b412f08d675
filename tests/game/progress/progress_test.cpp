// Player progress and the save file: the exact saved text, the save folder's rules, a save and load
// in a private data folder, and saves that fail or finish out of order without losing progress.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/progress/progress.h"
#include "game/progress/save_temporaries.h"
#include "support/child_wait.h"
#include "support/lock_holder.h"
#include "support/save_folder.h"
#include "support/stored_graph_text.h"

namespace {

namespace fs = std::filesystem;
using gf::PlayerProgress;

// The save of golden_progress(), whole: the unlocked set in either order it may be kept in, and the
// same save with only "floor" unlocked.
constexpr std::string_view kGolden =
    "(level_progress:{\"floor\":(time:(secs:3,nanos:500000000),active_nodes:1)},solutions:{\"floor\":(dag:("
    "nodes:["
    "(position:(4.0,0.0),function:Output,fields:[(literal_value:0.0,locked:false)],inspector_value:None)],"
    "node_holes:[],edge_property:directed,edges:[]),output:0)},unlocked:[\"floor\",\"yinput\"],character_"
    "name:"
    "\"Rodedad\",unlocked_dialogues:[],seen_dialogues:[])";
constexpr std::string_view kGoldenOtherOrder =
    "(level_progress:{\"floor\":(time:(secs:3,nanos:500000000),active_nodes:1)},solutions:{\"floor\":(dag:("
    "nodes:["
    "(position:(4.0,0.0),function:Output,fields:[(literal_value:0.0,locked:false)],inspector_value:None)],"
    "node_holes:[],edge_property:directed,edges:[]),output:0)},unlocked:[\"yinput\",\"floor\"],character_"
    "name:"
    "\"Rodedad\",unlocked_dialogues:[],seen_dialogues:[])";
constexpr std::string_view kGoldenFloorOnly =
    "(level_progress:{\"floor\":(time:(secs:3,nanos:500000000),active_nodes:1)},solutions:{\"floor\":(dag:("
    "nodes:["
    "(position:(4.0,0.0),function:Output,fields:[(literal_value:0.0,locked:false)],inspector_value:None)],"
    "node_holes:[],edge_property:directed,edges:[]),output:0)},unlocked:[\"floor\"],character_name:"
    "\"Rodedad\",unlocked_dialogues:[],seen_dialogues:[])";

PlayerProgress golden_progress() {
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    progress.level_progress["floor"] = gf::LevelScores{{3, 500'000'000}, 1};
    progress.solutions["floor"] = gf::nodes::ShaderNodeGraph::create();
    progress.unlocked = {"floor", "yinput"};
    return progress;
}

using gf::test::chain_graph_text;
using gf::test::LockHolder;
using gf::test::read_file;
using gf::test::ScopedEnv;
using gf::test::unlinked_graph_text;
using gf::test::write_file;

TEST(PlayerProgress, WritesTheGoldenByteForByte) {
    auto text = golden_progress().to_notation();
    ASSERT_TRUE(text);
    // Set members come in whatever order the set keeps them.
    EXPECT_TRUE(*text == kGolden || *text == kGoldenOtherOrder) << *text;

    auto back = PlayerProgress::from_notation(kGolden);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->character_name, "Rodedad");
    EXPECT_EQ(back->level_progress.at("floor"), (gf::LevelScores{{3, 500'000'000}, 1}));
    EXPECT_EQ(back->unlocked, (std::unordered_set<std::string>{"floor", "yinput"}));
    EXPECT_EQ(back->solutions.at("floor").dag.node_weight(0)->function, gf::nodes::ShaderFunction::Output);
    EXPECT_TRUE(back->seen_dialogues.empty());
}

TEST(PlayerProgress, ReadsWhatPeopleMightWriteByHand) {
    auto pretty = PlayerProgress::from_notation(
        "// my save\nPlayerProgress(\n    level_progress: {},\n    solutions: {},\n    unlocked: "
        "[\"floor\",],\n"
        "    character_name: \"Ro\\\"de\\ndad\",\n    unlocked_dialogues: [\"start\"],\n    seen_dialogues: "
        "[],\n"
        "    favourite_colour: Some(\"green\"),\n)\n");
    ASSERT_TRUE(pretty) << pretty.error().display();
    EXPECT_EQ(pretty->character_name, "Ro\"de\ndad");
    EXPECT_EQ(pretty->unlocked_dialogues.count("start"), 1u);

    auto missing = PlayerProgress::from_notation(
        "(level_progress:{},solutions:{},unlocked:[],character_name:\"R\",unlocked_dialogues:[])");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Unexpected missing field named `seen_dialogues` in `PlayerProgress`");

    // A name with quotes and line breaks survives a round trip.
    PlayerProgress named = PlayerProgress::create("\"Quoted\"\nand\tbroken\\");
    auto text = named.to_notation();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(PlayerProgress::from_notation(*text)->character_name, named.character_name);
}

// XDG_DATA_HOME and HOME count only as absolute paths; in place of a HOME that is unset, empty or
// relative, the home folder of the user's account entry. With neither, no folder at all: a relative one
// would put the saves wherever the game was started, and an unset HOME used to put them under "/".
TEST(SaveFolder, FollowsTheDataHomeRules) {
    struct Case {
        const char* data_home;
        const char* home;
        std::optional<std::string> account;
        std::optional<std::string> folder;  // nothing: no folder to be had
    };
    const std::string tail = "Org/app/saves";
    const std::optional<std::string> none;
    const Case cases[] = {
        {"/data", "/home/p", "/acct", "/data/" + tail},
        {"/data/", "/home/p", "/acct", "/data/" + tail},
        {nullptr, "/home/p", "/acct", "/home/p/.local/share/" + tail},
        {"", "/home/p", "/acct", "/home/p/.local/share/" + tail},
        {"relative/dir", "/home/p", "/acct", "/home/p/.local/share/" + tail},
        {nullptr, "/home/p/", "/acct", "/home/p/.local/share/" + tail},
        {nullptr, nullptr, "/acct", "/acct/.local/share/" + tail},
        {nullptr, "", "/acct", "/acct/.local/share/" + tail},
        {nullptr, "home/p", "/acct/", "/acct/.local/share/" + tail},
        {"relative/dir", "", "/acct", "/acct/.local/share/" + tail},
        {nullptr, nullptr, none, none},
        {nullptr, "", none, none},
        {"relative/dir", "home/p", none, none},
        {nullptr, "", "", none},
        {nullptr, "home/p", "acct", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data_home ? c.data_home : "(unset)") + " " +
                     (c.home ? c.home : "(unset)") + " " + c.account.value_or("(no account home)"));
        int lookups = 0;
        const gf::HomeSources sources{.data_home = c.data_home, .home = c.home, .account_home = [&] {
                                          ++lookups;
                                          return c.account;
                                      }};
        auto folder = gf::saves_dir("Org", "app", sources);
        if (c.folder) {
            ASSERT_TRUE(folder) << folder.error().display();
            EXPECT_EQ(folder->string(), *c.folder);
        } else {
            ASSERT_FALSE(folder) << folder->string();
            EXPECT_EQ(
                folder.error().display(),
                "Could not find a folder for the saves: neither XDG_DATA_HOME nor HOME is an absolute path, "
                "and the user's account names no home folder");
        }
        // The account database is asked only when the variables name no folder.
        const bool home_named = (c.data_home && c.data_home[0] == '/') || (c.home && c.home[0] == '/');
        EXPECT_EQ(lookups, home_named ? 0 : 1);
    }
}

// The game's own lookup: the variables of the process, and the user's own entry (for the user this
// test runs as) where HOME names no folder.
TEST(SaveFolder, TheGameTakesItsUsersAccountHomeWhereHomeNamesNoFolder) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr) << "the user running the tests has no account entry";
    const std::string account = entry->pw_dir;
    ASSERT_FALSE(account.empty());
    const std::string tail = "Marrowtide/glimmerfen/saves/offline_profile/progress.save";
    gf::test::ScopedEnv data_home("XDG_DATA_HOME", nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        gf::test::ScopedEnv scoped_home("HOME", home);
        auto path = gf::progress_save_path("offline_profile");
        ASSERT_TRUE(path) << path.error().display();
        EXPECT_EQ(path->string(), (fs::path(account) / ".local/share" / tail).string())
            << "HOME " << (home ? home : "(unset)");
    }
    gf::test::ScopedEnv scoped_home("HOME", "/home/p");
    EXPECT_EQ(gf::progress_save_path("offline_profile")->string(), "/home/p/.local/share/" + tail);
}

// A user with no account entry and no usable HOME has no save folder: the save says why, as any failed
// save does, and writes nothing, neither in the folder the game was started from nor at the root. In a
// child that becomes a user with no entry, so root only.
TEST(SaveFolder, WithNoHomeToBeHadASaveFailsSayingWhyAndWritesNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming a user with no account entry takes root";
    constexpr uid_t kNobodysUid = 54321;
    if (::getpwuid(kNobodysUid) != nullptr)
        GTEST_SKIP() << "uid " << kNobodysUid << " has an account entry here";
    gf::test::TempDir started_in;
    fs::permissions(started_in.path(), fs::perms::all);
    const bool root_had_local = fs::exists("/.local");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only this one thread lives in the child, so its environment may be written.
        if (::chdir(started_in.path().c_str()) != 0 || ::setgid(kNobodysUid) != 0 ||
            ::setuid(kNobodysUid) != 0)
            std::_Exit(2);
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", "", 1);
        auto saved = gf::save_progress(PlayerProgress::create("Ada"), "offline_profile",
                                       gf::SaveIo{.console = [](std::string_view) {}});
        if (saved)
            std::_Exit(3);
        const gf::SaveFinished finished = gf::save_finished_message(saved);
        std::_Exit(finished.error ==
                           "Saving progress failed: Could not find a folder for the saves: neither "
                           "XDG_DATA_HOME nor HOME is an absolute path, and the user's account names "
                           "no home folder"
                       ? 0
                       : 4);
    }
    const std::optional<int> status = gf::test::ended_within(child, std::chrono::seconds(30));
    ASSERT_TRUE(status) << "the save did not end within 30 s";
    ASSERT_TRUE(WIFEXITED(*status)) << "the save was ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0)
        << "2: could not become the user; 3: the save was made; 4: another error";
    EXPECT_FALSE(fs::exists(started_in.path() / ".local")) << "the save went under the folder started in";
    EXPECT_EQ(fs::exists("/.local"), root_had_local) << "the save went under the root";
}

class SaveFile : public ::testing::Test, protected gf::test::SaveFolder {};

TEST_F(SaveFile, SavesKeepTheLastOneAsBackupAndLoadBack) {
    PlayerProgress first = golden_progress();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::save_progress(first.clone(), "offline_profile"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saving game to " + save.string() + "\n");
    ASSERT_TRUE(fs::exists(save));
    EXPECT_FALSE(fs::exists(backup));
    std::string first_text = read_file(save);
    EXPECT_EQ(first_text, *first.to_notation());
    EXPECT_NE(first_text.back(), '\n');

    PlayerProgress second = first.clone();
    second.level_progress["yinput"] = gf::LevelScores{{10, 5}, 3};
    second.character_name = "Pip";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::save_progress(second.clone(), "offline_profile"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(backup), first_text);
    EXPECT_FALSE(fs::exists(folder / "progress.save.tmp"));

    auto loaded = gf::load_progress("offline_profile");
    ASSERT_TRUE(loaded) << loaded.error().display();
    EXPECT_EQ(loaded->character_name, "Pip");
    EXPECT_EQ(loaded->level_progress, second.level_progress);
    EXPECT_EQ(loaded->unlocked, second.unlocked);
    EXPECT_EQ(*gf::notation::to_text(loaded->solutions.at("floor")),
              *gf::notation::to_text(second.solutions.at("floor")));
    // Loading and saving again changes nothing but the order of entries.
    auto again = loaded->to_notation();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), read_file(save).size());

    auto message = gf::progress_loaded_message(std::move(loaded));
    EXPECT_TRUE(message.progress.has_value());
    EXPECT_FALSE(gf::save_finished_message(gf::Result<gf::Ok, gf::world::IoError>(gf::Ok{})).error);
}

// A write that fails leaves the previous save in place, so the next start still offers Continue.
TEST_F(SaveFile, AFailedWriteKeepsThePreviousSave) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::save_progress(golden_progress(), "offline_profile"));
    std::string previous = read_file(save);

    // The disk gives out part-way through the new text.
    auto give_out = [written = std::size_t{0}](int fd, const char* data, std::size_t size) mutable -> long {
        if (written >= 40) {
            errno = EIO;
            return -1;
        }
        long n = ::write(fd, data, std::min<std::size_t>(size, 40 - written));
        written += static_cast<std::size_t>(n);
        return n;
    };
    gf::SaveIo failing{.write = give_out};
    PlayerProgress newer = golden_progress();
    newer.character_name = "Newer";
    auto result = gf::save_progress(newer, "offline_profile", failing);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(),
              "Could not write the new save for " + save.string() + ": Input/output error (os error 5)");
    EXPECT_EQ(read_file(save), previous);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "the half-written file is removed";
    auto loaded = gf::load_progress("offline_profile");
    ASSERT_TRUE(loaded) << loaded.error().display();
    EXPECT_EQ(loaded->character_name, "Rodedad");
    auto finished = gf::save_finished_message(result);
    ASSERT_TRUE(finished.error);
    EXPECT_TRUE(finished.error->starts_with("Saving progress failed: ")) << *finished.error;
}

TEST_F(SaveFile, AFolderThatCannotBeMadeIsReported) {
    write_file(temp.path() / "Marrowtide/glimmerfen", "a file where the folder should be");
    testing::internal::CaptureStdout();
    auto result = gf::save_progress(golden_progress(), "offline_profile");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(result);
}

TEST_F(SaveFile, TheNewestProgressLandsLastEvenWhenSavesFinishOutOfOrder) {
    PlayerProgress older = golden_progress();
    older.character_name = "older";
    PlayerProgress newer = golden_progress();
    newer.character_name = "newer";
    auto first_request = gf::request_save(older, "offline_profile");
    auto second_request = gf::request_save(newer, "offline_profile");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::run_save(std::move(second_request)));
    ASSERT_TRUE(gf::run_save(std::move(first_request)));
    EXPECT_EQ(gf::load_progress("offline_profile")->character_name, "newer");

    // Many saves at once never interleave: the file is always one whole progress, the last asked for.
    std::vector<gf::SaveRequest> requests;
    for (int i = 0; i < 16; ++i) {
        PlayerProgress p = golden_progress();
        p.character_name = "save " + std::to_string(i);
        requests.push_back(gf::request_save(std::move(p), "offline_profile"));
    }
    std::vector<std::thread> threads;
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        threads.emplace_back(
            [request = std::move(*it)]() mutable { EXPECT_TRUE(gf::run_save(std::move(request))); });
    }
    for (auto& t : threads)
        t.join();
    testing::internal::GetCapturedStdout();
    auto loaded = gf::load_progress("offline_profile");
    ASSERT_TRUE(loaded) << loaded.error().display();
    EXPECT_EQ(loaded->character_name, "save 15");
}

TEST_F(SaveFile, ABadSaveIsAnErrorAndTheBackupIsNeverRead) {
    auto missing = gf::load_progress("offline_profile");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, gf::world::IoErrorKind::NotFound);

    write_file(backup, kGoldenFloorOnly);
    EXPECT_FALSE(gf::load_progress("offline_profile"));

    write_file(save,
               "(level_progress:{},solutions:{},unlocked:[],character_name:\"R\",unlocked_dialogues:[])");
    auto incomplete = gf::load_progress("offline_profile");
    ASSERT_FALSE(incomplete);
    EXPECT_EQ(incomplete.error().kind, gf::world::IoErrorKind::InvalidData);
    EXPECT_EQ(incomplete.error().display(),
              "1:1-1:86: Unexpected missing field named `seen_dialogues` in `PlayerProgress`");
    EXPECT_EQ(gf::progress_loaded_message(std::move(incomplete)).progress.error(),
              "1:1-1:86: Unexpected missing field named `seen_dialogues` in `PlayerProgress`");

    write_file(save, "(character_name:\"\xC3\x28\")");
    auto not_utf8 = gf::load_progress("offline_profile");
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error().kind, gf::world::IoErrorKind::InvalidData);
}

// The names in a folder, with "/" after folders and "@" after links.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            name += "@";
        else if (entry.is_directory())
            name += "/";
        names.insert(name);
    }
    return names;
}

// A save killed in the middle of writing leaves its temporary file; the next start and the next save
// remove such leftovers of the save's own naming, and nothing else: not look-alike names, not folders
// or links of that naming, not the files of another folder, and not the temporary that another game
// is writing at that moment (it holds its file).
TEST_F(SaveFile, AStartAndASaveClearWhatAKilledSaveLeftAndNothingElse) {
    fs::create_directories(folder);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto killed = [](int fd, const char* data, std::size_t) -> long {
            (void)::write(fd, data, 10);
            ::raise(SIGKILL);
            return -1;
        };
        (void)gf::save_progress(golden_progress(), "offline_profile",
                                gf::SaveIo{.console = [](std::string_view) {}, .write = killed});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::set<std::string> after_kill = names_in(folder);
    ASSERT_EQ(after_kill.size(), 1u);
    const std::string left = *after_kill.begin();
    // "progress.save." + 12 hex digits + ".tmp"
    ASSERT_EQ(left.size(), 30u) << left;
    ASSERT_TRUE(left.starts_with("progress.save.") && left.ends_with(".tmp")) << left;

    write_file(folder / "backup.save.0123456789ab.tmp", "a backup's passing name");
    const std::vector<std::string> look_alikes{"progress.save.tmp",
                                               "progress.save.0123456789AB.tmp",
                                               "progress.save.0123456789a.tmp",
                                               "backup.save.0123456789abc.tmp",
                                               "progress.save.0123456789ab.tmp.old",
                                               "xprogress.save.0123456789ab.tmp",
                                               "backup.save.0123456789ab.tmpx",
                                               "progress.save.01234567-9ab.tmp",
                                               "progress.save.0123456789ab",
                                               "notes.txt"};
    for (const auto& name : look_alikes)
        write_file(folder / name, name);
    write_file(folder / "progress.save.aaaaaaaaaaaa.tmp/inside", "a folder of the save's naming");
    write_file(temp.path() / "elsewhere", "a link's target");
    fs::create_symlink(temp.path() / "elsewhere", folder / "backup.save.bbbbbbbbbbbb.tmp");
    write_file(folder.parent_path() / "progress.save.0123456789ab.tmp", "the folder of all profiles");
    write_file(folder.parent_path() / "other_profile/progress.save.0123456789ab.tmp", "another profile");
    // Another game mid-save: its temporary is open and held.
    const fs::path in_flight = folder / "progress.save.cccccccccccc.tmp";
    write_file(in_flight, "another game's new save");
    int held = ::open(in_flight.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    std::set<std::string> survivors(look_alikes.begin(), look_alikes.end());
    survivors.insert({"progress.save.aaaaaaaaaaaa.tmp/", "backup.save.bbbbbbbbbbbb.tmp@",
                      "progress.save.cccccccccccc.tmp"});

    // The start: loading finds no save, and the leftovers are gone.
    EXPECT_FALSE(gf::load_progress("offline_profile"));
    EXPECT_EQ(names_in(folder), survivors);
    for (const auto& name : look_alikes)
        EXPECT_EQ(read_file(folder / name), name);
    EXPECT_EQ(read_file(folder / "progress.save.aaaaaaaaaaaa.tmp/inside"), "a folder of the save's naming");
    EXPECT_EQ(read_file(temp.path() / "elsewhere"), "a link's target");
    EXPECT_EQ(read_file(folder.parent_path() / "progress.save.0123456789ab.tmp"),
              "the folder of all profiles");
    EXPECT_EQ(read_file(folder.parent_path() / "other_profile/progress.save.0123456789ab.tmp"),
              "another profile");
    EXPECT_EQ(read_file(in_flight), "another game's new save");

    // The next save: a leftover of the backup step goes, the save lands, the held file stays.
    write_file(folder / "backup.save.dddddddddddd.tmp", "a backup's passing name");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::save_progress(golden_progress(), "offline_profile"));
    testing::internal::GetCapturedStdout();
    survivors.insert("progress.save");
    EXPECT_EQ(names_in(folder), survivors);

    // Once the other game lets go of its file, it is a leftover like any other.
    ::close(held);
    EXPECT_TRUE(gf::load_progress("offline_profile"));
    survivors.erase("progress.save.cccccccccccc.tmp");
    EXPECT_EQ(names_in(folder), survivors);
}

// A save whose previous save another program keeps locked gives up once the lock wait is over, with
// a line that says why: both files stay byte for byte as they were and no temporary is left behind.
// Once the lock is let go, the next save goes through as usual.
TEST_F(SaveFile, ASaveLockedOutByAnotherProgramGivesUpAndLeavesTheFilesAsTheyWere) {
    testing::internal::CaptureStdout();
    PlayerProgress first = golden_progress();
    first.character_name = "first";
    ASSERT_TRUE(gf::save_progress(first, "offline_profile"));
    PlayerProgress second = golden_progress();
    second.character_name = "second";
    ASSERT_TRUE(gf::save_progress(second, "offline_profile"));
    testing::internal::GetCapturedStdout();
    const std::string saved = read_file(save);
    const std::string backed_up = read_file(backup);
    ASSERT_NE(saved, backed_up);

    LockHolder holder(save);
    ASSERT_TRUE(holder.held());
    PlayerProgress third = golden_progress();
    third.character_name = "third";
    gf::CapturedConsole console;
    const auto started = std::chrono::steady_clock::now();
    auto saving = std::async(std::launch::async, [&] {
        return gf::save_progress(third, "offline_profile", gf::SaveIo{.console = console.sink()});
    });
    // Bounded here too, so that a save that never gives up fails the test rather than hangs it.
    const bool finished =
        saving.wait_for(gf::kLockWait + std::chrono::seconds(10)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - started;
    holder.release();
    auto result = saving.get();
    ASSERT_TRUE(finished) << "the save still waited for the lock "
                          << std::chrono::duration_cast<std::chrono::seconds>(took).count() << " s on";
    EXPECT_GE(took, gf::kLockWait) << "the save waited the whole lock wait first";
    EXPECT_LT(took, gf::kLockWait + std::chrono::seconds(2));

    ASSERT_FALSE(result);
    const std::string why = "Could not keep the previous save as " + backup.string() +
                            ": another program has kept " + save.string() + " locked for 5 seconds";
    EXPECT_EQ(result.error().display(), why);
    EXPECT_EQ(gf::save_finished_message(result).error, "Saving progress failed: " + why);
    EXPECT_EQ(read_file(save), saved);
    EXPECT_EQ(read_file(backup), backed_up);
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"progress.save", "backup.save"}));

    // The lock is gone now: the next completion saves as ever.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::save_progress(third, "offline_profile"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gf::load_progress("offline_profile")->character_name, "third");
    EXPECT_EQ(read_file(backup), saved);
}

// A saved graph that the editor could never have built (its renderer holds 4096 node bodies of
// which 16 are the palette's, 255 symbols of a kind besides the palette's, 512 literals, 1024 sockets
// and 32768 link segments of at most 128 per link, so 255 links beside one being pulled) is left out
// with a line naming the level and the limit; the rest of the save loads, the file stays as it is, and
// the next save no longer holds the graph.
// A chain of 20,000 nodes once held the game up for minutes.
TEST_F(SaveFile, SavedGraphsTheEditorCouldNeverBuildAreLeftOutAtLoad) {
    struct Case {
        std::string level;
        std::string graph;
        std::string why;  // empty: loads
    };
    const std::vector<Case> cases{
        {"chain", chain_graph_text(20000), "20001 nodes where the editor holds at most 4080"},
        {"longest", chain_graph_text(255), ""},
        {"longer", chain_graph_text(256), "256 links where the editor holds at most 255"},
        {"kind_full", unlinked_graph_text({{"InputX", 255}}), ""},
        {"kind", unlinked_graph_text({{"InputX", 256}}),
         "256 nodes of kind `InputX` where the editor holds at most 255"},
        {"literals_full", unlinked_graph_text({{"Add", 130}, {"Multiply", 125}, {"Abs", 1}}), ""},
        {"literals", unlinked_graph_text({{"Add", 130}, {"Multiply", 130}}),
         "521 literal fields where the editor holds at most 512"},
        {"sockets_full",
         unlinked_graph_text({{"InputX", 255}, {"InputY", 255}, {"InputT", 255}, {"Abs", 129}}), ""},
        {"sockets", unlinked_graph_text({{"InputX", 255}, {"InputY", 255}, {"InputT", 255}, {"Abs", 130}}),
         "1026 sockets where the editor holds at most 1024"},
    };
    std::string text = "(level_progress:{\"chain\":(time:(secs:3,nanos:0),active_nodes:2)},solutions:{";
    for (std::size_t i = 0; i < cases.size(); ++i)
        text += std::string(i ? "," : "") + "\"" + cases[i].level + "\":" + cases[i].graph;
    text += "},unlocked:[\"chain\"],character_name:\"Pip\",unlocked_dialogues:[],seen_dialogues:[])";
    write_file(save, text);

    std::vector<std::string> lines;
    auto loaded =
        gf::load_progress("offline_profile", [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(loaded) << loaded.error().display();

    std::set<std::string> expected_lines;
    for (const auto& c : cases) {
        if (c.why.empty()) {
            EXPECT_TRUE(loaded->solutions.contains(c.level)) << c.level;
        } else {
            EXPECT_FALSE(loaded->solutions.contains(c.level)) << c.level;
            expected_lines.insert("Not loading the saved graph of level \"" + c.level + "\": it has " +
                                  c.why +
                                  "; its saved solution and map preview are left out, the level opens on its "
                                  "own graph, and the next save drops it");
        }
    }
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected_lines);
    EXPECT_EQ(lines.size(), expected_lines.size());
    EXPECT_EQ(loaded->level_progress.at("chain"), (gf::LevelScores{{3, 0}, 2}));
    EXPECT_EQ(loaded->character_name, "Pip");
    EXPECT_EQ(read_file(save), text) << "the save stays as it is until the next completion";

    // The next save holds only the graphs that loaded.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gf::save_progress(loaded->clone(), "offline_profile"));
    testing::internal::GetCapturedStdout();
    auto again = gf::load_progress("offline_profile", [](std::string_view line) {
        ADD_FAILURE() << "nothing is left out of the next save: " << line;
    });
    ASSERT_TRUE(again) << again.error().display();
    for (const auto& c : cases)
        EXPECT_EQ(again->solutions.contains(c.level), c.why.empty()) << c.level;
}

}  // namespace
