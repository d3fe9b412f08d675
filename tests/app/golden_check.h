// Golden comparisons that may take a few attempts (a window's first frames are still on their way):
// compares each capture with the golden until one matches, and a match leaves no failure images of
// the attempts before it behind. The images of a failure carry the test's own tag, so two tests
// comparing with the same golden never overwrite each other's.
#pragma once

#include "support/golden.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gf::app::test {

struct GoldenAttempts {
    int count = 1;
    std::chrono::milliseconds between{100};
};

// Empty when a capture matched; otherwise the last mismatch, with the images written as
// test-output/<golden>-<tag>-actual.png and -difference.png.
std::string compare_until_matching(
    const std::function<std::optional<gpu::Image>(std::string* error)>& capture,
    const std::filesystem::path& golden, const std::string& tag, gf::test::GoldenThresholds thresholds,
    GoldenAttempts attempts);

// Where the images of a failed comparison go.
std::filesystem::path golden_failure_image(const std::filesystem::path& golden, const std::string& tag,
                                           const char* kind);

}  // namespace gf::app::test
