/*
 * Compiles WGSL into a shader module synchronously and turns any failure into an error string.
 * compile_wgsl pushes a validation error scope, creates the module and waits on its compilation
 * info, then pops the scope and waits on that too. Both callbacks write into replies on the stack,
 * which live until those waits end. Compiler error messages take precedence, then a module that
 * was not created, then a validation error caught by the scope. DeviceWgslValidator runs the same
 * path and lets the module go.
 */
#include "platform/gpu/wgsl.h"

#include <string>

namespace gf::gpu {
namespace {

struct CompilationReply {
    WGPUCompilationInfoRequestStatus status = WGPUCompilationInfoRequestStatus_CallbackCancelled;
    std::string errors;
};

struct ScopeReply {
    WGPUPopErrorScopeStatus status = WGPUPopErrorScopeStatus_Error;
    WGPUErrorType type = WGPUErrorType_Unknown;
    std::string message;
};

void on_compilation_info(WGPUCompilationInfoRequestStatus status, const WGPUCompilationInfo* info,
                         void* userdata, void*) {
    // userdata1 carries the caller's reply, which outlives the callback because the caller waits
    // on the future before reading it.
    auto& reply = *static_cast<CompilationReply*>(userdata);
    reply.status = status;
    if (info == nullptr)
        return;
    for (std::size_t i = 0; i < info->messageCount; ++i) {
        const WGPUCompilationMessage& message = info->messages[i];
        if (message.type != WGPUCompilationMessageType_Error)
            continue;
        if (!reply.errors.empty())
            reply.errors += '\n';
        reply.errors += std::to_string(message.lineNum) + ":" + std::to_string(message.linePos) + ": " +
                        std::string(to_string_view(message.message));
    }
}

void on_pop_error_scope(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message,
                        void* userdata, void*) {
    auto& reply = *static_cast<ScopeReply*>(userdata);
    reply.status = status;
    reply.type = type;
    reply.message = to_string_view(message);
}

}  // namespace

Result<ShaderModule, std::string> compile_wgsl(const GpuContext& context, std::string_view source,
                                               std::string_view label) {
    WGPUShaderSourceWGSL wgsl = WGPU_SHADER_SOURCE_WGSL_INIT;
    wgsl.code = string_view(source);
    WGPUShaderModuleDescriptor descriptor = WGPU_SHADER_MODULE_DESCRIPTOR_INIT;
    descriptor.nextInChain = &wgsl.chain;
    descriptor.label = string_view(label);

    // The scope keeps an invalid shader away from the uncaptured-error callback (and the log).
    wgpuDevicePushErrorScope(context.device.get(), WGPUErrorFilter_Validation);
    auto module = ShaderModule::acquire(wgpuDeviceCreateShaderModule(context.device.get(), &descriptor));

    CompilationReply compilation;
    if (module) {
        // In WaitAnyOnly mode the callback runs only inside a wait, so the wait below is what
        // fills compilation.
        WGPUFuture future = wgpuShaderModuleGetCompilationInfo(
            module.get(), WGPUCompilationInfoCallbackInfo{.nextInChain = nullptr,
                                                          .mode = WGPUCallbackMode_WaitAnyOnly,
                                                          .callback = on_compilation_info,
                                                          .userdata1 = &compilation,
                                                          .userdata2 = nullptr});
        GF_CHECK(context.wait(future));
    }

    ScopeReply scope;
    // The scope is popped whether or not the module was created, so the push above always has its
    // pop.
    WGPUFuture scope_future = wgpuDevicePopErrorScope(
        context.device.get(), WGPUPopErrorScopeCallbackInfo{.nextInChain = nullptr,
                                                            .mode = WGPUCallbackMode_WaitAnyOnly,
                                                            .callback = on_pop_error_scope,
                                                            .userdata1 = &scope,
                                                            .userdata2 = nullptr});
    GF_CHECK(context.wait(scope_future));

    if (!compilation.errors.empty())
        return Err(std::move(compilation.errors));
    if (!module)
        return Err(std::string("the shader module could not be created"));
    // The type only counts when the pop itself succeeded; a failed pop is not reported as a shader
    // error.
    if (scope.status == WGPUPopErrorScopeStatus_Success && scope.type != WGPUErrorType_NoError) {
        return Err(scope.message.empty() ? std::string("invalid shader module") : scope.message);
    }
    return module;
}

// The module handle goes out of scope at return, so only the verdict is kept.
Result<Ok, std::string> DeviceWgslValidator::validate(std::string_view source) {
    GF_TRY(module, compile_wgsl(context_, source, "Validated Shader"));
    (void)module;
    return Ok{};
}

}  // namespace gf::gpu
