/*
 * Reads and writes PNG files through stb_image, whose implementation is compiled here as static
 * functions with its unused-function and missing-initializer warnings silenced. Loading asks stb
 * for four channels, so every image comes back as tightly packed 8-bit RGBA whatever the file
 * holds, and saving writes the same layout.
 */
#include "support/png.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace gf::test {

std::optional<gpu::Image> load_png(const std::filesystem::path& path, std::string* error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb convert to RGBA; `channels` still gets the file's own count, which is
    // not used afterwards.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) {
        if (error != nullptr)
            *error = std::string("could not read ") + path.string() + ": " + stbi_failure_reason();
        return std::nullopt;
    }
    gpu::Image image{.width = static_cast<std::uint32_t>(width),
                     .height = static_cast<std::uint32_t>(height)};
    // Four bytes per pixel with no row padding, e.g. 640×480 gives 1,228,800 bytes.
    image.pixels.resize(std::size_t(width) * height * 4);
    std::memcpy(image.pixels.data(), data, image.pixels.size());
    // stb's buffer is released once its bytes are copied into the image.
    stbi_image_free(data);
    return image;
}

bool save_png(const std::filesystem::path& path, const gpu::Image& image) {
    // The row stride is width·4 bytes, and stbi_write_png returns 0 on failure.
    return stbi_write_png(path.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4,
                          image.pixels.data(), static_cast<int>(image.width * 4)) != 0;
}

}  // namespace gf::test
