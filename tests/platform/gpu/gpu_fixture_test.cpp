// The GPU fixture's promise: without an adapter a GPU test skips with its reason, and under CI=true it
// fails instead. Checked by running a real GPU test program with no Vulkan driver to find.
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

struct ChildRun {
    int status = -1;
    std::string output;
};

ChildRun run_gpu_test_without_driver(std::optional<std::string> ci) {
    test::TempDir dir;
    std::string missing = (dir.path() / "no-driver.json").string();
    ChildRun run;
    run.status = test::run_command(
        {gf::test::binary_path("bin/test_platform_gpu"), "--gtest_filter=GpuContextTest.*"},
        {{"CI", std::move(ci)}, {"VK_ICD_FILENAMES", missing}, {"VK_DRIVER_FILES", missing}}, &run.output);
    return run;
}

TEST(GpuFixtureTest, SkipsWithAReasonOutsideCi) {
    ChildRun run = run_gpu_test_without_driver(std::nullopt);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no GPU adapter: "), std::string::npos) << run.output;
}

TEST(GpuFixtureTest, FailsInCi) {
    ChildRun run = run_gpu_test_without_driver("true");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("no GPU adapter in CI: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace gf
