// Custom GPU primitives: what a shader widget draws. Each frame the renderer calls every primitive's
// `prepare` (uploads; pipelines are built on first use and kept in the per-type storage for the
// program's life), then records the frame in layer order, calling `render`, in which the primitive
// records its own render passes into the frame's target within its clip bounds. The in-pass `draw` hook
// always declines, so a primitive never draws inside the layer's own pass.
#pragma once

#include "platform/gpu/context.h"
#include "platform/gpu/handle.h"
#include "platform/gpu/wgsl.h"
#include "platform/ui/geometry.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace gf::ui {

// One object per type, kept for the renderer's life: a primitive type's pipelines and buffers.
class Storage {
  public:
    template <typename T>
    bool has() const {
        return items_.contains(typeid(T));
    }
    template <typename T>
    T* find() const {
        auto found = items_.find(typeid(T));
        return found == items_.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    template <typename T>
    T& store(T value) {
        auto pointer = std::make_shared<T>(std::move(value));
        T& stored = *pointer;
        items_[typeid(T)] = std::move(pointer);
        return stored;
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

// The frame's size in physical pixels and the window's scale factor (physical per logical pixel).
struct Viewport {
    std::uint32_t physical_width = 0;
    std::uint32_t physical_height = 0;
    float scale_factor = 1;
    Size logical_size() const {
        return {static_cast<float>(physical_width) / scale_factor,
                static_cast<float>(physical_height) / scale_factor};
    }
};

// A rectangle of the frame in physical pixels.
struct ClipBounds {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(ClipBounds, ClipBounds) = default;
};

// What a primitive's prepare may use: the device and queue for uploads and pipelines, the frame's
// format, the whole GPU context (for waits and the adapter), and the WGSL validator through which the
// editor and the scene check the shaders they generate before building pipelines from them.
struct PrepareContext {
    const gpu::Device& device;
    const gpu::Queue& queue;
    WGPUTextureFormat format;
    const gpu::GpuContext& gpu;
    gpu::WgslValidator& validator;
};

class Primitive {
  public:
    virtual ~Primitive() = default;

    // `bounds` are the widget's bounds in logical pixels.
    virtual void prepare(const PrepareContext& context, Storage& storage, const Rect& bounds,
                         const Viewport& viewport) = 0;
    virtual void render(WGPUCommandEncoder encoder, const Storage& storage, WGPUTextureView target,
                        const ClipBounds& clip) = 0;
    // The in-pass hook; declining means the primitive recorded everything in `render`.
    virtual bool draw(WGPURenderPassEncoder) { return false; }
};

}  // namespace gf::ui
