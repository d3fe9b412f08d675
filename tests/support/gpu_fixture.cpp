/*
 * Creates one GPU context per test program under call_once; every later call returns the same
 * pointer and the same failure text. GpuTest::SetUp takes that pointer and skips or fails the test
 * when it is null.
 */
#include "support/gpu_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace gf::test {

namespace {
bool running_in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}
}  // namespace

gpu::GpuContext* shared_gpu_context(std::string* reason) {
    static std::once_flag once;
    static std::unique_ptr<gpu::GpuContext> context;
    static std::string failure;
    std::call_once(once, [] {
        // lavapipe complains on every start when this is unset.
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            auto dir = std::filesystem::temp_directory_path() / "glimmerfen-tests-runtime";
            std::filesystem::create_directories(dir);
            // Only the owner may read, write or enter the folder.
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
            // The final 0 leaves any value set in the meantime in place.
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
        }
        auto created = gpu::create_context({});
        if (created) {
            context = std::move(*created);
        } else {
            failure = created.error();
        }
    });
    if (reason != nullptr)
        *reason = failure;
    return context.get();
}

void GpuTest::SetUp() {
    std::string reason;
    context_ = shared_gpu_context(&reason);
    if (context_ != nullptr)
        return;
    if (running_in_ci()) {
        FAIL() << "no GPU adapter in CI: " << reason;
    }
    GTEST_SKIP() << "no GPU adapter: " << reason;
}

}  // namespace gf::test
