// How a child program's end is told in the window tests' failure messages: its exit status, or the
// signal that ended it by number and name, and a program still running said to be so.
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace gf::test {
namespace {

using namespace std::chrono_literals;

struct EndCase {
    const char* name;
    const char* script;
    const char* told;
};

void PrintTo(const EndCase& end, std::ostream* out) {
    *out << end.script;
}

class ChildEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChildEndTest, TellsHowTheProgramEnded) {
    std::string error;
    auto child = ChildProcess::start({.arguments = {"/bin/sh", "-c", GetParam().script}}, &error);
    ASSERT_TRUE(child) << error;
    child->wait(30s);
    EXPECT_EQ(child->describe_end(), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Ends, ChildEndTest,
                         ::testing::Values(EndCase{"Exit0", "exit 0", "exited with status 0"},
                                           EndCase{"Exit3", "exit 3", "exited with status 3"},
                                           EndCase{"Segv", "kill -SEGV $$", "ended by signal 11 (SIGSEGV)"},
                                           EndCase{"Abrt", "kill -ABRT $$", "ended by signal 6 (SIGABRT)"},
                                           EndCase{"Kill", "kill -KILL $$", "ended by signal 9 (SIGKILL)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChildRunningTest, IsSaidToBeStillRunningUntilItEnds) {
    std::string error;
    auto child = ChildProcess::start({.arguments = {"/bin/sh", "-c", "exec sleep 60"}}, &error);
    ASSERT_TRUE(child) << error;
    EXPECT_EQ(child->describe_end(), "is still running");
    child->kill();
    child->wait(30s);
    EXPECT_EQ(child->describe_end(), "ended by signal 9 (SIGKILL)");
}

}  // namespace
}  // namespace gf::test
