// Internal to the model module: parsing a binary glTF file and reading its accessors into plain lists.
// Every read checks the accessor, its view and its buffer against each other, so a damaged file gives an
// error text, never a read outside the file.
#pragma once

#include "base/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace gf::model::detail {

// A parsed file; the model lives behind a pointer so that only gltf_file.cpp sees tinygltf.
class GltfFile {
  public:
    explicit GltfFile(std::unique_ptr<tinygltf::Model> model);
    ~GltfFile();
    GltfFile(GltfFile&&) noexcept;
    GltfFile& operator=(GltfFile&&) noexcept;

    const tinygltf::Model& model() const { return *model_; }

  private:
    std::unique_ptr<tinygltf::Model> model_;
};

// "Invalid GLTF file!: <the parser's error>" when the bytes are not a readable binary glTF file.
Result<GltfFile, std::string> parse_glb(std::span<const std::byte> bytes);

// How an accessor stores its components.
struct AccessorFormat {
    int component_type = 0;  // the glTF code (5121 unsigned byte, 5123 unsigned short, 5126 float, ...)
    int components = 0;      // 1 for SCALAR, 2 for VEC2, ... 16 for MAT4
    std::size_t count = 0;
};

Result<AccessorFormat, std::string> accessor_format(const GltfFile& file, int accessor);

// The accessor's elements as floats, `width` per element (padding with 0 when the accessor has fewer
// components, dropping the rest when it has more). Normalised integers become 0..1 (or -1..1); other
// integers keep their value.
Result<std::vector<float>, std::string> read_floats(const GltfFile& file, int accessor, int width);

// The accessor's elements as unsigned integers (scalars or vectors of u8, u16 or u32), `width` per element.
Result<std::vector<std::uint32_t>, std::string> read_unsigned(const GltfFile& file, int accessor, int width);

}  // namespace gf::model::detail
