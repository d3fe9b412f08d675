// Catching the GPU's validation errors around a piece of work, as a value.
//
//   gf::gpu::ErrorScope scope(context);
//   build_pipelines();
//   if (auto checked = scope.pop(); !checked) report(checked.error());   // "Validation: ..."
//
// Errors inside the scope reach `pop` instead of the device's uncaptured-error log. Tests wrap what
// they drive in one, so that any validation error fails the test that caused it. A scope not popped
// is popped when it goes away, and its errors then go unreported.
#pragma once

#include "platform/gpu/context.h"

namespace gf::gpu {

class ErrorScope {
  public:
    explicit ErrorScope(const GpuContext& context);
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
    ~ErrorScope();

    // Waits for the GPU's verdict on everything issued since the scope opened; the first validation or
    // out-of-memory error, if any, is the error text.
    Result<Ok, std::string> pop();

  private:
    const GpuContext& context_;
    bool open_ = true;
};

}  // namespace gf::gpu
