/*
 * Builds WebGPU bind group layout entries, bind group entries and descriptors from short argument
 * lists. Each helper starts from the library's INIT value and sets only the fields its arguments
 * cover, so every other field keeps WebGPU's default. The create functions point a descriptor at
 * the caller's initializer list, call the device, and wrap the raw handle in the matching owning
 * type.
 */
#include "platform/gpu/bind_group.h"

#include <vector>

namespace gf::gpu {

namespace layout {

WGPUBindGroupLayoutEntry uniform_buffer(std::uint32_t binding, WGPUShaderStage visibility) {
    WGPUBindGroupLayoutEntry entry = WGPU_BIND_GROUP_LAYOUT_ENTRY_INIT;
    entry.binding = binding;
    entry.visibility = visibility;
    // Setting only the buffer member makes the entry a buffer binding; the minimum binding size
    // stays at its default.
    entry.buffer.type = WGPUBufferBindingType_Uniform;
    return entry;
}

WGPUBindGroupLayoutEntry storage_buffer(std::uint32_t binding, WGPUShaderStage visibility, bool read_only) {
    WGPUBindGroupLayoutEntry entry = WGPU_BIND_GROUP_LAYOUT_ENTRY_INIT;
    entry.binding = binding;
    entry.visibility = visibility;
    // read_only defaults to true in the header, which gives ReadOnlyStorage; false gives writable
    // Storage.
    entry.buffer.type = read_only ? WGPUBufferBindingType_ReadOnlyStorage : WGPUBufferBindingType_Storage;
    return entry;
}

WGPUBindGroupLayoutEntry texture(std::uint32_t binding, WGPUShaderStage visibility,
                                 WGPUTextureSampleType sample_type, bool multisampled) {
    WGPUBindGroupLayoutEntry entry = WGPU_BIND_GROUP_LAYOUT_ENTRY_INIT;
    entry.binding = binding;
    entry.visibility = visibility;
    entry.texture.sampleType = sample_type;
    // The view dimension is always 2D here; cube or array textures need an entry built by hand.
    entry.texture.viewDimension = WGPUTextureViewDimension_2D;
    entry.texture.multisampled = multisampled ? 1 : 0;
    return entry;
}

WGPUBindGroupLayoutEntry sampler(std::uint32_t binding, WGPUShaderStage visibility,
                                 WGPUSamplerBindingType type) {
    WGPUBindGroupLayoutEntry entry = WGPU_BIND_GROUP_LAYOUT_ENTRY_INIT;
    entry.binding = binding;
    entry.visibility = visibility;
    entry.sampler.type = type;
    return entry;
}

}  // namespace layout

namespace bind {

WGPUBindGroupEntry buffer(std::uint32_t binding, const Buffer& buffer, std::uint64_t offset,
                          std::uint64_t size) {
    WGPUBindGroupEntry entry = WGPU_BIND_GROUP_ENTRY_INIT;
    entry.binding = binding;
    entry.buffer = buffer.get();
    // With the header's defaults, offset 0 and WGPU_WHOLE_SIZE bind the whole buffer; offset 256
    // with size 64 binds bytes 256 to 319.
    entry.offset = offset;
    entry.size = size;
    return entry;
}

WGPUBindGroupEntry texture(std::uint32_t binding, const TextureView& view) {
    WGPUBindGroupEntry entry = WGPU_BIND_GROUP_ENTRY_INIT;
    entry.binding = binding;
    entry.textureView = view.get();
    return entry;
}

WGPUBindGroupEntry sampler(std::uint32_t binding, const Sampler& sampler) {
    WGPUBindGroupEntry entry = WGPU_BIND_GROUP_ENTRY_INIT;
    entry.binding = binding;
    entry.sampler = sampler.get();
    return entry;
}

}  // namespace bind

BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                         std::initializer_list<WGPUBindGroupLayoutEntry> entries) {
    WGPUBindGroupLayoutDescriptor descriptor = WGPU_BIND_GROUP_LAYOUT_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    descriptor.entryCount = entries.size();
    // The descriptor borrows the initializer list's array, which lives for the whole call, so
    // nothing needs copying.
    descriptor.entries = entries.begin();
    return BindGroupLayout::acquire(wgpuDeviceCreateBindGroupLayout(device.get(), &descriptor));
}

BindGroup create_bind_group(const Device& device, std::string_view label, const BindGroupLayout& layout,
                            std::initializer_list<WGPUBindGroupEntry> entries) {
    WGPUBindGroupDescriptor descriptor = WGPU_BIND_GROUP_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    descriptor.layout = layout.get();
    descriptor.entryCount = entries.size();
    // Nothing here checks the entries' binding numbers against the layout's; WebGPU validates them
    // when the group is created.
    descriptor.entries = entries.begin();
    return BindGroup::acquire(wgpuDeviceCreateBindGroup(device.get(), &descriptor));
}

PipelineLayout create_pipeline_layout(const Device& device, std::string_view label,
                                      std::initializer_list<WGPUBindGroupLayout> groups) {
    WGPUPipelineLayoutDescriptor descriptor = WGPU_PIPELINE_LAYOUT_DESCRIPTOR_INIT;
    descriptor.label = string_view(label);
    descriptor.bindGroupLayoutCount = groups.size();
    // The first layout is group 0, the second is group 1, and so on.
    descriptor.bindGroupLayouts = groups.begin();
    return PipelineLayout::acquire(wgpuDeviceCreatePipelineLayout(device.get(), &descriptor));
}

}  // namespace gf::gpu
