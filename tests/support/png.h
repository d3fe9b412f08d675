// PNG files for tests: screenshots read back, actual and difference images written on failure.
#pragma once

#include "platform/gpu/readback.h"

#include <filesystem>
#include <optional>
#include <string>

namespace gf::test {

// Decodes a PNG into 8-bit RGBA.
std::optional<gpu::Image> load_png(const std::filesystem::path& path, std::string* error);
bool save_png(const std::filesystem::path& path, const gpu::Image& image);

}  // namespace gf::test
