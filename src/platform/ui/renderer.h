// The renderer: draws a frame's draw list into a target texture with the GPU. The UI's triangles are
// drawn into a 4× multisampled texture and resolved; custom primitives record their own passes between
// the UI's layers. Buffers grow to the largest frame seen and are rewritten, never reallocated, on
// later frames, through a belt of mapped staging buffers; the glyph atlas is uploaded by its changed rows
// only. Pipelines are built once.
//
//   auto renderer = ui::Renderer::create(gpu, WGPUTextureFormat_BGRA8UnormSrgb);
//   renderer->render(list, text.atlas, target_view, kBackground);   // records and submits
//
// Colours arrive in sRGB; on an sRGB target they are turned linear so that they reach the screen as
// given. Failures to create GPU objects are error values.
#pragma once

#include "platform/gpu/context.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/primitive.h"
#include "platform/ui/staging_belt.h"

#include <memory>
#include <string>

namespace gf::ui {

class Renderer {
  public:
    // Primitives validate their WGSL through `validator`; without one, through the context's device.
    static Result<std::unique_ptr<Renderer>, std::string> create(const gpu::GpuContext& context,
                                                                 WGPUTextureFormat format,
                                                                 gpu::WgslValidator* validator = nullptr);

    WGPUTextureFormat format() const { return format_; }
    Storage& storage() { return storage_; }
    gpu::WgslValidator& validator() { return *validator_; }

    // Runs every primitive's prepare and uploads the frame's geometry, gradients and atlas rows.
    Result<Ok, std::string> prepare(DrawList& list, text::GlyphAtlas& atlas);
    // Records the frame into `encoder`: the target cleared to `clear` (linear), then the layers in order.
    void record(WGPUCommandEncoder encoder, DrawList& list, WGPUTextureView target, WGPUColor clear);
    // prepare, record and submit.
    Result<Ok, std::string> render(DrawList& list, text::GlyphAtlas& atlas, WGPUTextureView target,
                                   WGPUColor clear);

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

  private:
    Renderer(const gpu::GpuContext& context, WGPUTextureFormat format, gpu::WgslValidator* validator);
    Result<Ok, std::string> build_pipelines();
    Result<Ok, std::string> ensure_targets(std::uint32_t width, std::uint32_t height);
    void ensure_buffer(gpu::Buffer& buffer, std::uint64_t& capacity, std::uint64_t needed,
                       WGPUBufferUsage usage, const char* label);
    void upload_atlas(text::GlyphAtlas& atlas);
    void refresh_bind_group();
    void draw_geometry(WGPURenderPassEncoder pass, const DrawList& list, const DrawList::Layer& layer);

    const gpu::GpuContext& context_;
    WGPUTextureFormat format_;
    Storage storage_;
    StagingBelt belt_;
    gpu::DeviceWgslValidator device_validator_;
    gpu::WgslValidator* validator_;

    gpu::RenderPipeline ui_pipeline_;
    gpu::RenderPipeline composite_pipeline_;
    gpu::Buffer uniforms_;
    gpu::Buffer vertices_;
    gpu::Buffer indices_;
    gpu::Buffer gradients_;
    std::uint64_t vertex_capacity_ = 0;
    std::uint64_t index_capacity_ = 0;
    std::uint64_t gradient_capacity_ = 0;
    gpu::Texture atlas_;
    gpu::TextureView atlas_view_;
    std::uint32_t atlas_generation_ = ~0u;
    gpu::BindGroup bind_group_;
    bool bind_group_stale_ = true;

    std::uint32_t target_width_ = 0;
    std::uint32_t target_height_ = 0;
    gpu::Texture multisampled_;
    gpu::TextureView multisampled_view_;
    gpu::Texture layer_;
    gpu::TextureView layer_view_;
    gpu::BindGroup layer_bind_group_;
};

}  // namespace gf::ui
