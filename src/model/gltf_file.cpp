// The one translation unit that compiles tinygltf. Images are never decoded here: the game's models carry
// none, and a file that names one gets an image loader that accepts it without reading it.
// tinygltf writes files with std::ofstream even with its file system off.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include "model/gltf_file.h"

#include <cstring>
#include <limits>

namespace gf::model::detail {

// The tinygltf model is a complete type only in this file, so the constructor, destructor and
// moves are defined here and not in the header.
GltfFile::GltfFile(std::unique_ptr<tinygltf::Model> model) : model_(std::move(model)) {}
GltfFile::~GltfFile() = default;
GltfFile::GltfFile(GltfFile&&) noexcept = default;
GltfFile& GltfFile::operator=(GltfFile&&) noexcept = default;

namespace {

// An image loader that reports success for every image without reading its bytes, so parsing never
// decodes or rejects an image.
bool ignore_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                  int, void*) {
    return true;
}

// Bytes per component for a glTF component type code, or 0 for any code not listed, which
// element_span turns into an error.
std::size_t component_size(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Where an accessor's elements lie in its buffer, checked against the buffer's size.
struct ElementSpan {
    // first points at element 0 inside the buffer's data; stride is the distance in bytes from one
    // element's start to the next.
    const unsigned char* first = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int component_type = 0;
    int components = 0;
    bool normalized = false;
};

// Checks the chain accessor, view, buffer in that order, testing each index before it is used,
// then checks that all count elements fit. Example: a float VEC3 accessor has 12-byte elements, so
// a view with byteStride 0 gets stride 12, and a count of 10 needs 9 × 12 + 12 = 120 bytes after
// the accessor's offset within the view.
Result<ElementSpan, std::string> element_span(const GltfFile& file, int index) {
    const tinygltf::Model& model = file.model();
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        return Err(std::string("accessor index out of range"));
    }
    const tinygltf::Accessor& accessor = model.accessors[index];
    if (accessor.sparse.isSparse)
        return Err(std::string("sparse accessors are not read"));
    int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    std::size_t size = component_size(accessor.componentType);
    if (components <= 0 || size == 0)
        return Err(std::string("accessor of unknown type"));
    if (accessor.bufferView < 0 ||
        static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
        return Err(std::string("accessor without a buffer view"));
    }
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
        return Err(std::string("buffer view without a buffer"));
    }
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    std::size_t element = size * static_cast<std::size_t>(components);
    // A byteStride of 0 in the view means the elements are tightly packed.
    std::size_t stride = view.byteStride != 0 ? view.byteStride : element;
    if (stride < element)
        return Err(std::string("buffer view stride shorter than its elements"));
    // The subtraction form keeps offset plus length from overflowing.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        return Err(std::string("buffer view outside its buffer"));
    }
    if (accessor.byteOffset > view.byteLength)
        return Err(std::string("accessor outside its buffer view"));
    std::size_t available = view.byteLength - accessor.byteOffset;
    if (accessor.count > 0) {
        // The first test keeps (count − 1) × stride + element from overflowing size_t before the
        // second compares it with what remains of the view; a count of 0 needs no bytes and skips
        // both.
        if (accessor.count - 1 > (std::numeric_limits<std::size_t>::max() - element) / stride ||
            (accessor.count - 1) * stride + element > available) {
            return Err(std::string("accessor outside its buffer view"));
        }
    }
    return ElementSpan{data.data() + view.byteOffset + accessor.byteOffset,
                       stride,
                       accessor.count,
                       accessor.componentType,
                       components,
                       accessor.normalized};
}

// Reading through memcpy works at any alignment that the buffer's offsets and stride give.
template <typename T>
T load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Reads one component as a double. Normalised signed values are divided by the type's maximum and
// clamped at -1, so the byte -128 gives -1 rather than about -1.008; unsigned ones are divided by
// their maximum, so 255 gives 1. 32-bit integers are never normalised here, and the only remaining
// size-4 type, float, takes the default branch.
double component_value(const ElementSpan& span, const unsigned char* at) {
    switch (span.component_type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = load<std::int8_t>(at);
            return span.normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            auto v = load<std::uint8_t>(at);
            return span.normalized ? v / 255.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            auto v = load<std::int16_t>(at);
            return span.normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            auto v = load<std::uint16_t>(at);
            return span.normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_INT:
            return load<std::int32_t>(at);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return load<std::uint32_t>(at);
        default:
            return load<float>(at);
    }
}

}  // namespace

// tinygltf takes the length as unsigned int, so larger inputs are refused before the cast. On
// failure the parser's error, or "unreadable file" when it gives none, loses its trailing newlines
// and follows the fixed prefix; warnings are dropped.
Result<GltfFile, std::string> parse_glb(std::span<const std::byte> bytes) {
    auto model = std::make_unique<tinygltf::Model>();
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        return Err(std::string("Invalid GLTF file!: file too large"));
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(ignore_image, nullptr);
    std::string error;
    std::string warning;
    bool loaded = loader.LoadBinaryFromMemory(model.get(), &error, &warning,
                                              reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<unsigned int>(bytes.size()));
    if (!loaded) {
        if (error.empty())
            error = "unreadable file";
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return Err("Invalid GLTF file!: " + error);
    }
    return GltfFile(std::move(model));
}

Result<AccessorFormat, std::string> accessor_format(const GltfFile& file, int accessor) {
    GF_TRY(span, element_span(file, accessor));
    return AccessorFormat{span.component_type, span.components, span.count};
}

// Fills a count × width list with zeros, then overwrites the first min(width, components) values
// of each element, so a VEC2 read at width 3 ends each triple with 0 and a VEC4 read at width 3
// drops its fourth value.
Result<std::vector<float>, std::string> read_floats(const GltfFile& file, int accessor, int width) {
    GF_TRY(span, element_span(file, accessor));
    std::size_t size = component_size(span.component_type);
    std::vector<float> values(span.count * static_cast<std::size_t>(width), 0.0f);
    int shared = std::min(width, span.components);
    for (std::size_t i = 0; i < span.count; ++i) {
        const unsigned char* element = span.first + i * span.stride;
        for (int c = 0; c < shared; ++c) {
            values[i * width + c] = static_cast<float>(component_value(span, element + c * size));
        }
    }
    return values;
}

// Refuses signed and float accessors, then widens each u8, u16 or u32 component to u32, padding
// and cutting to `width` the same way as read_floats.
Result<std::vector<std::uint32_t>, std::string> read_unsigned(const GltfFile& file, int accessor, int width) {
    GF_TRY(span, element_span(file, accessor));
    if (span.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        span.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        span.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        return Err(std::string("accessor does not hold unsigned integers"));
    }
    std::size_t size = component_size(span.component_type);
    std::vector<std::uint32_t> values(span.count * static_cast<std::size_t>(width), 0);
    int shared = std::min(width, span.components);
    for (std::size_t i = 0; i < span.count; ++i) {
        const unsigned char* element = span.first + i * span.stride;
        for (int c = 0; c < shared; ++c) {
            const unsigned char* at = element + c * size;
            values[i * width + c] = size == 1   ? load<std::uint8_t>(at)
                                    : size == 2 ? load<std::uint16_t>(at)
                                                : load<std::uint32_t>(at);
        }
    }
    return values;
}

}  // namespace gf::model::detail
