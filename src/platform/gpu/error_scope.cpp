/*
 * Wraps a stretch of GPU work in two device error scopes and turns what they caught into text. The
 * constructor pushes both scopes. `pop` pops them in reverse order through `pop_scope`, which
 * waits on each pop's future and copies the reply, and joins every reported error into one
 * newline-separated message. The destructor pops only when `pop` never ran, and drops the result.
 */
#include "platform/gpu/error_scope.h"

namespace gf::gpu {
namespace {

struct ScopeReply {
    // Starts as a failure status with no error, so a reply the callback never filled is not read
    // as a caught error.
    WGPUPopErrorScopeStatus status = WGPUPopErrorScopeStatus_Error;
    WGPUErrorType type = WGPUErrorType_NoError;
    std::string message;
};

const char* error_type_name(WGPUErrorType type) {
    switch (type) {
        case WGPUErrorType_Validation:
            return "Validation";
        case WGPUErrorType_OutOfMemory:
            return "OutOfMemory";
        case WGPUErrorType_Internal:
            return "Internal";
        default:
            return "Unknown";
    }
}

Result<ScopeReply, std::string> pop_scope(const GpuContext& context) {
    ScopeReply reply;
    // `reply` lives on this stack frame; WaitAnyOnly means the callback runs only while the future
    // is being waited on, and that happens before this function returns.
    WGPUFuture future = wgpuDevicePopErrorScope(
        context.device.get(),
        WGPUPopErrorScopeCallbackInfo{.nextInChain = nullptr,
                                      .mode = WGPUCallbackMode_WaitAnyOnly,
                                      .callback =
                                          [](WGPUPopErrorScopeStatus status, WGPUErrorType type,
                                             WGPUStringView message, void* userdata, void*) {
                                              auto& r = *static_cast<ScopeReply*>(userdata);
                                              r.status = status;
                                              r.type = type;
                                              // Copied into the owned string because the view is
                                              // lent only for the callback's duration.
                                              r.message = to_string_view(message);
                                          },
                                      .userdata1 = &reply,
                                      .userdata2 = nullptr});
    GF_CHECK(context.wait(future));
    return reply;
}

}  // namespace

// Two scopes: validation errors on the outside, running out of memory inside.
ErrorScope::ErrorScope(const GpuContext& context) : context_(context) {
    // Error scopes form a stack: OutOfMemory is pushed last, so the first pop in `pop` returns it
    // and the second returns Validation.
    wgpuDevicePushErrorScope(context_.device.get(), WGPUErrorFilter_Validation);
    wgpuDevicePushErrorScope(context_.device.get(), WGPUErrorFilter_OutOfMemory);
}

ErrorScope::~ErrorScope() {
    if (open_)
        (void)pop();
}

Result<Ok, std::string> ErrorScope::pop() {
    if (!open_)
        return Ok{};
    // Cleared before popping, so a second `pop` or the destructor never pops the device's scopes
    // again.
    open_ = false;
    std::string errors;
    // Two pops, one for each scope the constructor pushed.
    for (int i = 0; i < 2; ++i) {
        auto reply = pop_scope(context_);
        if (!reply) {
            if (!errors.empty())
                errors += '\n';
            errors += reply.error();
            continue;
        }
        // A pop whose status is not Success adds nothing. A single validation error gives
        // "Validation: " followed by its message.
        if (reply->status == WGPUPopErrorScopeStatus_Success && reply->type != WGPUErrorType_NoError) {
            if (!errors.empty())
                errors += '\n';
            errors += std::string(error_type_name(reply->type)) + ": " + reply->message;
        }
    }
    if (!errors.empty())
        return Err(std::move(errors));
    return Ok{};
}

}  // namespace gf::gpu
