// Comparing a rendered image with a golden PNG under tests/: the largest and the mean per-channel
// difference must stay within thresholds. On failure the actual image and a difference image are
// written beside the test's build files, as test-output/<golden>[-<tag>]-actual.png and
// -difference.png: the tag keeps two tests that compare with the same golden from overwriting each
// other's images. A match removes that comparison's failure images, so what is left in test-output is
// only what still fails. With GF_UPDATE_GOLDENS=1 in the environment the golden is (re)written from
// the actual image instead.
//
// `compare_until_matching` is for captures that may take a few attempts (a window's first frames are
// still on their way): it compares each capture until one matches.
#pragma once

#include "platform/gpu/readback.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gf::test {

struct GoldenThresholds {
    int max_difference = 24;       // any channel of any pixel, 0 to 255
    double mean_difference = 0.5;  // over all channels of all pixels
};

// Empty when the image matches; otherwise what differed and where the images were written.
std::string compare_with_golden(const gpu::Image& rgba, const std::filesystem::path& golden,
                                GoldenThresholds thresholds, const std::string& tag = {});

struct GoldenAttempts {
    int count = 1;
    std::chrono::milliseconds between{100};
};

// Empty when a capture matched; otherwise the last attempt's mismatch (or capture error), with that
// attempt's images. Images of an earlier run are removed first: they say nothing about this one.
std::string compare_until_matching(
    const std::function<std::optional<gpu::Image>(std::string* error)>& capture,
    const std::filesystem::path& golden, const std::string& tag, GoldenThresholds thresholds,
    GoldenAttempts attempts);

// Where a failed comparison writes its image of `kind` ("actual" or "difference").
std::filesystem::path golden_failure_image(const std::filesystem::path& golden, const std::string& tag,
                                           const char* kind);

// Keeps `image` as test-output/<name>.png beside the test's build files, for a look after a failure;
// returns where.
std::filesystem::path keep_image(const gpu::Image& image, const std::string& name);

// BGRA pixels (a BGRA8 target read back) in RGBA order.
gpu::Image bgra_to_rgba(gpu::Image image);

// How far two pictures lie apart: the pixels where one of the first `channels` (3: the colour alone,
// 4: with alpha) differs by more than `tolerance` (0 to 255), and the largest difference of those
// channels anywhere. Pictures of two sizes differ in every pixel of the first, by 255.
struct PixelDifference {
    std::size_t pixels = 0;
    int largest = 0;
};
PixelDifference pixel_difference(const gpu::Image& a, const gpu::Image& b, int tolerance = 0,
                                 int channels = 4);

}  // namespace gf::test
