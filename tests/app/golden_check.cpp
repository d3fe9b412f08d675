/*
 * Retries a capture against a golden image and keeps only the failure images that belong to the
 * last attempt. compare_until_matching deletes earlier images and captures up to attempts.count
 * times. On a final mismatch it moves the images that compare_with_golden wrote under the golden's
 * bare stem to names carrying the test's tag.
 */
#include "golden_check.h"

#include <system_error>
#include <thread>

namespace gf::app::test {

namespace {

std::filesystem::path output_folder() {
    return std::filesystem::path(GF_BINARY_DIR) / "test-output";
}

// compare_with_golden writes its images under the golden's name alone.
std::filesystem::path untagged(const std::filesystem::path& golden, const char* kind) {
    // For golden "title.png" and kind "actual", this gives test-output/title-actual.png.
    return output_folder() / (golden.stem().string() + "-" + kind + ".png");
}

void remove_quietly(const std::filesystem::path& path) {
    std::error_code ignored;
    // The error_code overload reports failures instead of throwing, so a file that does not exist
    // is not an error.
    std::filesystem::remove(path, ignored);
}

}  // namespace

std::filesystem::path golden_failure_image(const std::filesystem::path& golden, const std::string& tag,
                                           const char* kind) {
    return output_folder() / (golden.stem().string() + "-" + tag + "-" + kind + ".png");
}

std::string compare_until_matching(
    const std::function<std::optional<gpu::Image>(std::string* error)>& capture,
    const std::filesystem::path& golden, const std::string& tag, gf::test::GoldenThresholds thresholds,
    GoldenAttempts attempts) {
    auto clear = [&] {
        for (const char* kind : {"actual", "difference"}) {
            remove_quietly(untagged(golden, kind));
            remove_quietly(golden_failure_image(golden, tag, kind));
        }
    };
    // Images of an earlier run say nothing about this one.
    clear();
    // This text is returned unchanged only when attempts.count is zero or less.
    std::string mismatch = "nothing was captured";
    for (int attempt = 0; attempt < attempts.count; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(attempts.between);
        std::string error;
        auto image = capture(&error);
        if (!image) {
            // A failed capture counts as an attempt; its error is returned only if no later
            // attempt replaces it.
            mismatch = "capture failed: " + error;
            continue;
        }
        mismatch = gf::test::compare_with_golden(*image, golden, thresholds);
        if (mismatch.empty()) {
            clear();
            return {};
        }
    }
    // The last attempt's images, under this test's tag.
    for (const char* kind : {"actual", "difference"}) {
        std::error_code ignored;
        if (std::filesystem::exists(untagged(golden, kind))) {
            // Rename errors are ignored; the mismatch text is returned either way.
            std::filesystem::rename(untagged(golden, kind), golden_failure_image(golden, tag, kind), ignored);
        }
    }
    return mismatch + " (images renamed with the tag \"" + tag + "\")";
}

}  // namespace gf::app::test
