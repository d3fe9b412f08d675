// WGSL compilation and validation through Dawn's shader compiler.
//
//   auto module = gf::gpu::compile_wgsl(context, source, "Scene Fragment Shader");
//   if (!module) show(module.error());    // "3:9: cannot initialize 'let' of type 'f32' ..."
//
// An invalid shader is a value, not console noise: creation runs inside an error scope and the
// diagnostic is taken from the module's compilation info, as "line:column: message" per message (the
// compiler reports the first error). Player graphs and generated shaders go through here.
#pragma once

#include "platform/gpu/context.h"

#include <string_view>

namespace gf::gpu {

Result<ShaderModule, std::string> compile_wgsl(const GpuContext& context, std::string_view source,
                                               std::string_view label);

// Checks WGSL text without keeping a module. Game code takes this interface so that logic tests can
// use the real compiler or, where a test is about something else, a stand-in.
class WgslValidator {
  public:
    virtual ~WgslValidator() = default;
    virtual Result<Ok, std::string> validate(std::string_view source) = 0;
};

class DeviceWgslValidator final : public WgslValidator {
  public:
    explicit DeviceWgslValidator(const GpuContext& context) : context_(context) {}
    Result<Ok, std::string> validate(std::string_view source) override;

  private:
    const GpuContext& context_;
};

}  // namespace gf::gpu
