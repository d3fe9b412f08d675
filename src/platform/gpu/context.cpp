/*
 * Brings up WebGPU in a fixed order (instance, Vulkan adapter, device, queue) and blocks on each
 * asynchronous request by waiting on its own future. Each request registers a WaitAnyOnly callback
 * that fills a reply struct on the caller's stack, and the reply is read only after wait() has
 * returned. The device's lost and uncaptured-error callbacks stay registered for the device's
 * life; the lost callback records the loss in the context's DeviceLossWatch. finish_queue uses the
 * same wait path for submitted work, and the name helpers turn enum values into the text of
 * AdapterDescription.
 */
#include "platform/gpu/context.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

namespace gf::gpu {

const char* backend_name(WGPUBackendType backend) {
    switch (backend) {
        case WGPUBackendType_Null:
            return "Null";
        case WGPUBackendType_WebGPU:
            return "WebGPU";
        case WGPUBackendType_D3D11:
            return "D3D11";
        case WGPUBackendType_D3D12:
            return "D3D12";
        case WGPUBackendType_Metal:
            return "Metal";
        case WGPUBackendType_Vulkan:
            return "Vulkan";
        case WGPUBackendType_OpenGL:
            return "OpenGL";
        case WGPUBackendType_OpenGLES:
            return "OpenGLES";
        default:
            // Any value not listed, WGPUBackendType_Undefined among them, gives "Undefined".
            return "Undefined";
    }
}

const char* adapter_type_name(WGPUAdapterType type) {
    switch (type) {
        case WGPUAdapterType_DiscreteGPU:
            return "discrete GPU";
        case WGPUAdapterType_IntegratedGPU:
            return "integrated GPU";
        case WGPUAdapterType_CPU:
            return "CPU";
        default:
            return "unknown";
    }
}

std::string AdapterDescription::text() const {
    return name + " (" + backend_name(backend) + ", " + adapter_type_name(type) + ")";
}

namespace {

// Passed as the wait's time limit; it is the largest value the type can hold, so each wait is
// unbounded in practice.
constexpr std::uint64_t kNoTimeout = UINT64_MAX;

struct AdapterReply {
    // Status starts at Error, so a reply whose callback never ran reads as a failure.
    WGPURequestAdapterStatus status = WGPURequestAdapterStatus_Error;
    Adapter adapter;
    std::string message;
};

struct DeviceReply {
    WGPURequestDeviceStatus status = WGPURequestDeviceStatus_Error;
    Device device;
    std::string message;
};

void on_adapter(WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView message, void* userdata,
                void*) {
    auto& reply = *static_cast<AdapterReply*>(userdata);
    reply.status = status;
    // On failure the handle may be null, which is why create_context tests the adapter as well as
    // the status.
    reply.adapter = Adapter::acquire(adapter);
    // The message is copied because a string view passed to a callback is only guaranteed during
    // the call.
    reply.message = to_string_view(message);
}

void on_device(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message, void* userdata,
               void*) {
    auto& reply = *static_cast<DeviceReply*>(userdata);
    reply.status = status;
    reply.device = Device::acquire(device);
    reply.message = to_string_view(message);
}

void on_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message, void* userdata,
                    void*) {
    auto& loss = *static_cast<DeviceLossWatch*>(userdata);
    // The flag is set for every reason, deliberate destruction included, so lost() turns true even
    // when nothing is logged.
    loss.lost.store(true, std::memory_order_relaxed);
    // Destroying the device on purpose, or the instance going away first, is not news.
    if (reason == WGPUDeviceLostReason_Destroyed || reason == WGPUDeviceLostReason_CallbackCancelled)
        return;
    // The check is loaded once into a local, so a concurrent store cannot change it between the
    // test and the call.
    if (auto* check = loss.before_report.load())
        check();
    spdlog::error("GPU device lost: {}", to_string_view(message));
}

// May run on any thread. Errors that matter to the caller are taken through error scopes instead.
void on_uncaptured_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void*, void*) {
    // The error type is logged as its integer value; there is no name helper for it.
    spdlog::error("GPU error ({}): {}", static_cast<int>(type), to_string_view(message));
}

}  // namespace

GpuContext::~GpuContext() {
    // Released in dependency order while this object is whole: the device-lost callback still writes loss_.
    queue.reset();
    device.reset();
    adapter.reset();
    instance.reset();
}

Result<Ok, std::string> GpuContext::wait(WGPUFuture future) const {
    WGPUFutureWaitInfo info{.future = future, .completed = false};
    // Exactly one future is waited on, which matches the timedWaitAnyMaxCount of 1 set in
    // create_instance.
    WGPUWaitStatus status = wgpuInstanceWaitAny(instance.get(), 1, &info, kNoTimeout);
    // A success status without completed set still fails, since the callback would not have
    // written its reply yet.
    if (status != WGPUWaitStatus_Success || !info.completed) {
        return Err(std::string("waiting for the GPU failed (status ") + std::to_string(status) + ")");
    }
    return Ok{};
}

Result<Ok, std::string> GpuContext::finish_queue() const {
    struct Reply {
        WGPUQueueWorkDoneStatus status = WGPUQueueWorkDoneStatus_Error;
        std::string message;
    } reply;
    // The reply lives in this stack frame; that works only because wait below blocks until the
    // WaitAnyOnly callback has run.
    WGPUFuture future = wgpuQueueOnSubmittedWorkDone(
        queue.get(),
        WGPUQueueWorkDoneCallbackInfo{
            .nextInChain = nullptr,
            .mode = WGPUCallbackMode_WaitAnyOnly,
            .callback =
                [](WGPUQueueWorkDoneStatus status, WGPUStringView message, void* userdata, void*) {
                    auto& r = *static_cast<Reply*>(userdata);
                    r.status = status;
                    r.message = to_string_view(message);
                },
            .userdata1 = &reply,
            .userdata2 = nullptr,
        });
    GF_CHECK(wait(future));
    if (reply.status != WGPUQueueWorkDoneStatus_Success)
        return Err("GPU queue failed: " + reply.message);
    return Ok{};
}

Result<Instance, std::string> create_instance() {
    // Waiting on a future without a time limit still counts as a timed wait for Dawn.
    WGPUInstanceDescriptor instance_descriptor = WGPU_INSTANCE_DESCRIPTOR_INIT;
    instance_descriptor.capabilities.timedWaitAnyEnable = 1;
    instance_descriptor.capabilities.timedWaitAnyMaxCount = 1;
    auto instance = Instance::acquire(wgpuCreateInstance(&instance_descriptor));
    if (!instance)
        return Err(std::string("could not create a WebGPU instance"));
    return instance;
}

Result<std::unique_ptr<GpuContext>, std::string> create_context(const ContextOptions& options) {
    auto context = std::make_unique<GpuContext>();
    if (options.instance) {
        context->instance = options.instance;
    } else {
        GF_TRY(instance, create_instance());
        context->instance = std::move(instance);
    }

    AdapterReply adapter_reply;
    WGPURequestAdapterOptions adapter_options = WGPU_REQUEST_ADAPTER_OPTIONS_INIT;
    // HighPerformance favours a discrete GPU when more than one Vulkan adapter is available.
    adapter_options.featureLevel = WGPUFeatureLevel_Core;
    adapter_options.powerPreference = WGPUPowerPreference_HighPerformance;
    adapter_options.backendType = WGPUBackendType_Vulkan;
    adapter_options.compatibleSurface = options.compatible_surface;
    WGPUFuture adapter_future =
        wgpuInstanceRequestAdapter(context->instance.get(), &adapter_options,
                                   WGPURequestAdapterCallbackInfo{.nextInChain = nullptr,
                                                                  .mode = WGPUCallbackMode_WaitAnyOnly,
                                                                  .callback = on_adapter,
                                                                  .userdata1 = &adapter_reply,
                                                                  .userdata2 = nullptr});
    GF_CHECK(context->wait(adapter_future));
    if (adapter_reply.status != WGPURequestAdapterStatus_Success || !adapter_reply.adapter) {
        // An empty message becomes "no reason given", so the error never ends in a bare colon.
        std::string reason = adapter_reply.message.empty() ? "no reason given" : adapter_reply.message;
        return Err("no Vulkan GPU adapter: " + reason);
    }
    context->adapter = std::move(adapter_reply.adapter);

    WGPUAdapterInfo info = WGPU_ADAPTER_INFO_INIT;
    if (wgpuAdapterGetInfo(context->adapter.get(), &info) != WGPUStatus_Success) {
        return Err(std::string("could not read the GPU adapter's description"));
    }
    context->adapter_description = AdapterDescription{
        .name = std::string(to_string_view(info.device)),
        .backend = info.backendType,
        .type = info.adapterType,
    };
    // The name was already copied into a std::string, so freeing the info's own strings here
    // leaves the description intact.
    wgpuAdapterInfoFreeMembers(info);
    // The request only named Vulkan; this reads back the backend that was actually given.
    if (context->adapter_description.backend != WGPUBackendType_Vulkan) {
        // Dawn's Null backend accepts everything and draws nothing; a game on it would be a black lie.
        return Err("GPU adapter " + context->adapter_description.text() + " is not a Vulkan adapter");
    }

    DeviceReply device_reply;
    WGPUDeviceDescriptor device_descriptor = WGPU_DEVICE_DESCRIPTOR_INIT;
    device_descriptor.label = string_view("Glimmerfen Device");
    // AllowSpontaneous lets the library call on_device_lost on any thread at any time, which is
    // why DeviceLossWatch holds only atomics.
    device_descriptor.deviceLostCallbackInfo = WGPUDeviceLostCallbackInfo{
        .nextInChain = nullptr,
        .mode = WGPUCallbackMode_AllowSpontaneous,
        .callback = on_device_lost,
        .userdata1 = &context->loss_,
        .userdata2 = nullptr,
    };
    // No userdata is passed: uncaptured errors are only logged and never recorded in the context.
    device_descriptor.uncapturedErrorCallbackInfo = WGPUUncapturedErrorCallbackInfo{
        .nextInChain = nullptr,
        .callback = on_uncaptured_error,
        .userdata1 = nullptr,
        .userdata2 = nullptr,
    };
    WGPUFuture device_future =
        wgpuAdapterRequestDevice(context->adapter.get(), &device_descriptor,
                                 WGPURequestDeviceCallbackInfo{.nextInChain = nullptr,
                                                               .mode = WGPUCallbackMode_WaitAnyOnly,
                                                               .callback = on_device,
                                                               .userdata1 = &device_reply,
                                                               .userdata2 = nullptr});
    GF_CHECK(context->wait(device_future));
    if (device_reply.status != WGPURequestDeviceStatus_Success || !device_reply.device) {
        return Err("could not create a GPU device on " + context->adapter_description.text() + ": " +
                   device_reply.message);
    }
    context->device = std::move(device_reply.device);
    context->queue = Queue::acquire(wgpuDeviceGetQueue(context->device.get()));
    return context;
}

}  // namespace gf::gpu
