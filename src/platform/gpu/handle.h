// RAII over webgpu.h objects.
//
// A Handle owns one reference to a WebGPU object: copying adds a reference, destruction releases it,
// moving leaves the source empty. `acquire` adopts a reference that a wgpu*Create* call returned (no
// extra AddRef); `get` lends the raw handle to C calls without giving the reference away. This is the
// only place in the program that calls wgpu*AddRef and wgpu*Release.
#pragma once

#include <webgpu/webgpu.h>

#include <string_view>
#include <utility>

namespace gf::gpu {

template <typename C, void (*AddRef)(C), void (*Release)(C)>
class Handle {
  public:
    using Raw = C;

    Handle() = default;
    Handle(std::nullptr_t) {}
    ~Handle() { reset(); }

    // Adopts a reference the caller owns (the result of a wgpu*Create* call).
    [[nodiscard]] static Handle acquire(C raw) {
        Handle handle;
        handle.raw_ = raw;
        return handle;
    }

    Handle(const Handle& other) : raw_(other.raw_) {
        if (raw_ != nullptr)
            AddRef(raw_);
    }
    Handle& operator=(const Handle& other) {
        if (this != &other) {
            if (other.raw_ != nullptr)
                AddRef(other.raw_);
            reset();
            raw_ = other.raw_;
        }
        return *this;
    }
    Handle(Handle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            raw_ = std::exchange(other.raw_, nullptr);
        }
        return *this;
    }

    C get() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    void reset() {
        if (raw_ != nullptr)
            Release(std::exchange(raw_, nullptr));
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.raw_ == b.raw_; }

  private:
    C raw_ = nullptr;
};

#define GF_GPU_HANDLE(Name) using Name = Handle<WGPU##Name, wgpu##Name##AddRef, wgpu##Name##Release>

GF_GPU_HANDLE(Instance);
GF_GPU_HANDLE(Adapter);
GF_GPU_HANDLE(Device);
GF_GPU_HANDLE(Queue);
GF_GPU_HANDLE(Surface);
GF_GPU_HANDLE(Buffer);
GF_GPU_HANDLE(Texture);
GF_GPU_HANDLE(TextureView);
GF_GPU_HANDLE(Sampler);
GF_GPU_HANDLE(BindGroup);
GF_GPU_HANDLE(BindGroupLayout);
GF_GPU_HANDLE(PipelineLayout);
GF_GPU_HANDLE(ShaderModule);
GF_GPU_HANDLE(RenderPipeline);
GF_GPU_HANDLE(ComputePipeline);
GF_GPU_HANDLE(CommandEncoder);
GF_GPU_HANDLE(CommandBuffer);
GF_GPU_HANDLE(RenderPassEncoder);
GF_GPU_HANDLE(ComputePassEncoder);
GF_GPU_HANDLE(RenderBundle);
GF_GPU_HANDLE(RenderBundleEncoder);
GF_GPU_HANDLE(QuerySet);

#undef GF_GPU_HANDLE

// WebGPU takes and returns strings as views with explicit lengths.
inline WGPUStringView string_view(std::string_view text) {
    return WGPUStringView{text.data(), text.size()};
}
inline std::string_view to_string_view(WGPUStringView view) {
    if (view.data == nullptr)
        return {};
    if (view.length == WGPU_STRLEN)
        return std::string_view(view.data);
    return std::string_view(view.data, view.length);
}

}  // namespace gf::gpu
