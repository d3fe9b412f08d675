// Opening a link: the desktop's opener, found on PATH, gets the address as its one argument and no shell
// ever reads it; a missing opener is reported at once, one that fails once it has exited, from the
// thread that waited for it, never the caller's. The opener here is a script of the test's own.
#include "platform/ui/desktop.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace gf::ui {
namespace {

using namespace std::chrono_literals;

// What the opener reported, and on which thread.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> error;
    std::thread::id thread;

    UrlFailure sink() {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex);
            error = text;
            thread = std::this_thread::get_id();
            changed.notify_all();
        };
    }
    bool wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return error.has_value(); });
    }
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpenUrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved_path_ = path != nullptr ? path : "";
        // Only the test's folder: no xdg-open of the machine's is ever found.
        setenv("PATH", bin_.path().c_str(), 1);
    }
    void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

    // An xdg-open that writes its argument count and each argument on a line of `arguments`, then
    // exits with `status`. /bin/sh is named by its full path: PATH holds only the test's folder.
    void install_opener(int status) {
        const std::filesystem::path script = bin_.path() / "xdg-open";
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "printf '%s\\n' \"$#\" \"$@\" > '" << arguments().string() << ".part'\n"
            << "/bin/mv '" << arguments().string() << ".part' '" << arguments().string() << "'\n"
            << "exit " << status << "\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
    std::filesystem::path arguments() const { return work_.path() / "arguments"; }
    bool opener_ran(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(arguments()))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    test::TempDir bin_;
    test::TempDir work_;
    std::string saved_path_;
};

TEST_F(OpenUrlTest, AnOpenerThatFailsIsReportedWithItsStatusFromAnotherThread) {
    install_opener(3);
    Reports reports;
    open_url("https://example.org/", reports.sink());
    ASSERT_TRUE(reports.wait(10s)) << "no report of the failed opener";
    EXPECT_EQ(*reports.error, "xdg-open exited with status 3");
    EXPECT_NE(reports.thread, std::this_thread::get_id()) << "the exit was waited for on the caller's thread";
    EXPECT_EQ(read_file(arguments()), "1\nhttps://example.org/\n");
}

TEST_F(OpenUrlTest, NoOpenerOnThePathIsReportedAtOnce) {
    Reports reports;
    open_url("https://example.org/", reports.sink());
    // Nothing could start, so nothing is waited for: the report is in before open_url returns.
    std::lock_guard lock(reports.mutex);
    ASSERT_TRUE(reports.error.has_value());
    EXPECT_EQ(*reports.error, "could not start xdg-open: No such file or directory");
    EXPECT_EQ(reports.thread, std::this_thread::get_id());
}

TEST_F(OpenUrlTest, AnOpenerThatWorksReportsNothingAndGetsTheAddressUntouched) {
    install_opener(0);
    Reports reports;
    // Quotes, blanks, a command separator and a substitution: a shell would split or run them.
    const std::string address = "https://example.org/a b;touch pwned'$(touch pwned2)\"";
    open_url(address, reports.sink());
    ASSERT_TRUE(opener_ran(10s));
    EXPECT_FALSE(reports.wait(300ms)) << *reports.error;
    EXPECT_EQ(read_file(arguments()), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(work_.path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned2"));
}

TEST_F(OpenUrlTest, AnEmptyAddressOpensNothing) {
    install_opener(0);
    Reports reports;
    open_url("", reports.sink());
    std::lock_guard lock(reports.mutex);
    ASSERT_TRUE(reports.error.has_value());
    EXPECT_EQ(*reports.error, "no address to open");
    EXPECT_FALSE(std::filesystem::exists(arguments()));
}

}  // namespace
}  // namespace gf::ui
