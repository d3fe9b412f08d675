// The game's WGSL validator in the program: Dawn's compiler on a GPU device of its own, made on a
// thread of its own once `start` is called (when the title screen shows), so that it neither competes
// with the first frames nor keeps a game from starting: the first validation waits only while the
// device is still being made, and starts it if nobody did. A device that could not be made is every
// validation's error.
#pragma once

#include "platform/gpu/context.h"
#include "platform/gpu/wgsl.h"

#include <future>
#include <memory>
#include <optional>
#include <string>

namespace gf::app {

class BackgroundValidator final : public gpu::WgslValidator {
  public:
    BackgroundValidator() = default;
    ~BackgroundValidator() override;
    void start();
    Result<Ok, std::string> validate(std::string_view source) override;

  private:
    std::future<Result<std::unique_ptr<gpu::GpuContext>, std::string>> pending_;
    std::unique_ptr<gpu::GpuContext> context_;
    std::optional<gpu::DeviceWgslValidator> validator_;
    std::string error_;
    bool started_ = false;
};

}  // namespace gf::app
