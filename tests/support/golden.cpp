/*
 * Implements the golden comparisons and the image helpers declared beside them.
 * compare_until_matching clears earlier failure images, then calls the capture and
 * compare_with_golden once per attempt until one matches. compare_with_golden either rewrites the
 * golden or loads it, checks the sizes and scores every byte, and writes the actual and difference
 * images only on a mismatch. Both keep_image and golden_failure_image place their files under
 * test-output in the build folder.
 */
#include "support/golden.h"

#include "support/paths.h"
#include "support/png.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <thread>

namespace gf::test {

// Only whole 4-byte pixels are touched: swapping bytes 0 and 2 of each turns B,G,R,A into R,G,B,A,
// and a trailing partial pixel stays as it is.
gpu::Image bgra_to_rgba(gpu::Image image) {
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        std::swap(image.pixels[i], image.pixels[i + 2]);
    return image;
}

std::filesystem::path golden_failure_image(const std::filesystem::path& golden, const std::string& tag,
                                           const char* kind) {
    std::string name = golden.stem().string();
    if (!tag.empty())
        name += "-" + tag;
    // For example, golden title.png with tag "small" and kind "actual" gives
    // test-output/title-small-actual.png; with an empty tag it gives title-actual.png.
    return std::filesystem::path(gf::test::binary_path("test-output")) / (name + "-" + kind + ".png");
}

std::filesystem::path keep_image(const gpu::Image& image, const std::string& name) {
    const std::filesystem::path path =
        std::filesystem::path(gf::test::binary_path("test-output")) / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    save_png(path, image);
    return path;
}

PixelDifference pixel_difference(const gpu::Image& a, const gpu::Image& b, int tolerance, int channels) {
    if (a.width != b.width || a.height != b.height)
        return {static_cast<std::size_t>(a.width) * a.height, 255};
    PixelDifference out;
    // With tolerance 2, a pixel off by 3 in red and by 1 in alpha counts once, and largest becomes
    // 3.
    for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < channels; ++c)
            d = std::max(d, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        out.largest = std::max(out.largest, d);
        out.pixels += d > tolerance ? 1 : 0;
    }
    return out;
}

namespace {

void remove_failure_images(const std::filesystem::path& golden, const std::string& tag) {
    for (const char* kind : {"actual", "difference"}) {
        std::error_code ignored;
        std::filesystem::remove(golden_failure_image(golden, tag, kind), ignored);
    }
}

}  // namespace

std::string compare_with_golden(const gpu::Image& actual, const std::filesystem::path& golden,
                                GoldenThresholds thresholds, const std::string& tag) {
    const char* update = std::getenv("GF_UPDATE_GOLDENS");
    // Only the exact value "1" rewrites the golden; any other value compares as usual.
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        // Failure images from an earlier mismatch would outlive the golden they were judged
        // against.
        remove_failure_images(golden, tag);
        return save_png(golden, actual) ? std::string() : "could not write " + golden.string();
    }
    std::filesystem::path actual_path = golden_failure_image(golden, tag, "actual");
    std::filesystem::path difference_path = golden_failure_image(golden, tag, "difference");
    std::filesystem::create_directories(actual_path.parent_path());
    // A mismatch of another size leaves no difference image; one from an earlier failure would mislead.
    remove_failure_images(golden, tag);

    std::string error;
    auto expected = load_png(golden, &error);
    if (!expected) {
        // The actual image is written even without a golden, so it can be looked at or stored.
        save_png(actual_path, actual);
        return "no golden image (" + error + "); the actual image is " + actual_path.string() +
               " (run with GF_UPDATE_GOLDENS=1 to store it)";
    }
    if (expected->width != actual.width || expected->height != actual.height) {
        save_png(actual_path, actual);
        std::ostringstream message;
        message << "size " << actual.width << "x" << actual.height << " differs from the golden's "
                << expected->width << "x" << expected->height << "; actual: " << actual_path.string();
        return message.str();
    }
    // Starting every byte at 255 keeps the alpha opaque; colour bytes get four times their
    // difference, capped at 255, so 10 shows as 40 and 64 or more as 255.
    gpu::Image difference{actual.width, actual.height, std::vector<std::uint8_t>(actual.pixels.size(), 255)};
    int largest = 0;
    double total = 0;
    std::size_t largest_at = 0;
    // Every byte counts toward largest and mean, alpha included; only a strictly greater d moves
    // largest_at, so the first pixel with the top difference is reported, e.g. pixel 1920*2+5 of a
    // 1920-wide image is (5, 2).
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        int d = std::abs(int(actual.pixels[i]) - int(expected->pixels[i]));
        if (i % 4 != 3)
            difference.pixels[i] = static_cast<std::uint8_t>(std::min(d * 4, 255));
        if (d > largest) {
            largest = d;
            largest_at = i / 4;
        }
        total += d;
    }
    double mean = total / static_cast<double>(actual.pixels.size());
    // Both limits must hold: exceeding either one fails.
    if (largest <= thresholds.max_difference && mean <= thresholds.mean_difference)
        return {};
    save_png(actual_path, actual);
    save_png(difference_path, difference);
    std::ostringstream message;
    message << "largest difference " << largest << " at (" << largest_at % actual.width << ", "
            << largest_at / actual.width << "), mean " << mean << " (allowed " << thresholds.max_difference
            << " and " << thresholds.mean_difference << "); actual: " << actual_path.string()
            << ", difference: " << difference_path.string();
    return message.str();
}

std::string compare_until_matching(
    const std::function<std::optional<gpu::Image>(std::string* error)>& capture,
    const std::filesystem::path& golden, const std::string& tag, GoldenThresholds thresholds,
    GoldenAttempts attempts) {
    remove_failure_images(golden, tag);
    // With a count of 0 the loop never runs, and this text is returned.
    std::string mismatch = "nothing was captured";
    for (int attempt = 0; attempt < attempts.count; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(attempts.between);
        std::string error;
        auto image = capture(&error);
        if (!image) {
            // A failed capture is no picture of this attempt: the images of a mismatch before it stay.
            mismatch = "capture failed: " + error;
            continue;
        }
        mismatch = compare_with_golden(*image, golden, thresholds, tag);
        if (mismatch.empty())
            return {};
    }
    return mismatch;
}

}  // namespace gf::test
