// Comparing a rendered image with a golden PNG under tests/: the largest and the mean per-channel
// difference must stay within thresholds. On failure the actual image and a difference image are
// written beside the test's build files. With GF_UPDATE_GOLDENS=1 in the environment the golden is
// (re)written from the actual image instead.
#pragma once

#include "platform/gpu/readback.h"

#include <filesystem>
#include <string>

namespace gf::test {

struct GoldenThresholds {
    int max_difference = 24;     // any channel of any pixel, 0 to 255
    double mean_difference = 0.5;  // over all channels of all pixels
};

// Empty when the image matches; otherwise what differed and where the images were written.
std::string compare_with_golden(const gpu::Image& rgba, const std::filesystem::path& golden, GoldenThresholds thresholds);

// BGRA pixels (a BGRA8 target read back) in RGBA order.
gpu::Image bgra_to_rgba(gpu::Image image);

}  // namespace gf::test
