// The GPU context: instance, adapter, device and queue, created once for the program (or a test run).
//
//   auto context = gf::gpu::create_context({});          // Result<std::unique_ptr<GpuContext>, std::string>
//   if (!context) fail(context.error());
//
// The adapter is always Vulkan, asked for by name: without a usable driver Dawn would otherwise hand
// out its Null backend, which accepts every call and renders nothing, and that is refused here too.
// On a machine without a GPU the Vulkan adapter is Mesa's lavapipe (type CPU). Device loss and
// uncaptured errors are logged; the context remembers a loss so that callers can stop using it.
// Async calls wait on their own future only; nothing spins.
#pragma once

#include "base/result.h"
#include "platform/gpu/handle.h"

#include <atomic>
#include <memory>
#include <string>

namespace gf::gpu {

struct AdapterDescription {
    std::string name;
    WGPUBackendType backend = WGPUBackendType_Undefined;
    WGPUAdapterType type = WGPUAdapterType_Unknown;

    // "llvmpipe (Vulkan, CPU)"
    std::string text() const;
};

struct ContextOptions {
    // The instance to use; a new one is made when empty. A window surface must come from the same
    // instance as the device that presents to it.
    Instance instance;
    // The window surface the adapter must be able to present to, if any.
    WGPUSurface compatible_surface = nullptr;
};

// An instance able to wait on its futures (what create_context makes when given none).
Result<Instance, std::string> create_instance();

// What the device-lost callback reads and writes: whether the device was lost, and what to ask before
// saying so.
struct DeviceLossWatch {
    std::atomic<bool> lost{false};
    std::atomic<void (*)()> before_report{nullptr};
};

class GpuContext {
  public:
    Instance instance;
    Adapter adapter;
    Device device;
    Queue queue;
    AdapterDescription adapter_description;

    bool lost() const { return loss_.lost.load(std::memory_order_relaxed); }
    // Called when the device is lost, before the loss is logged, on whichever thread Dawn reports it:
    // the window's look at whether its display is still there, which ends the program with a line of
    // its own when it is not (a display that goes away takes the surface and the device with it).
    void check_before_reporting_loss(void (*check)()) { loss_.before_report.store(check); }

    // Waits for one future of this context's instance (callbacks made with WaitAnyOnly).
    Result<Ok, std::string> wait(WGPUFuture future) const;

    // Waits until the queue has finished all work submitted so far.
    Result<Ok, std::string> finish_queue() const;

    GpuContext() = default;
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;
    ~GpuContext();

  private:
    friend Result<std::unique_ptr<GpuContext>, std::string> create_context(const ContextOptions& options);
    DeviceLossWatch loss_;
};

Result<std::unique_ptr<GpuContext>, std::string> create_context(const ContextOptions& options);

const char* backend_name(WGPUBackendType backend);
const char* adapter_type_name(WGPUAdapterType type);

}  // namespace gf::gpu
