// The game's WGSL validator in the program: Dawn's compiler on a GPU device of its own, created on a
// worker thread while the title screen shows, so neither the first frame nor the start of a game waits
// for it (the first validation waits only if the device is still being made). A device that could not
// be made is every validation's error.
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
    BackgroundValidator();
    ~BackgroundValidator() override;
    Result<Ok, std::string> validate(std::string_view source) override;

private:
    std::future<Result<std::unique_ptr<gpu::GpuContext>, std::string>> pending_;
    std::unique_ptr<gpu::GpuContext> context_;
    std::optional<gpu::DeviceWgslValidator> validator_;
    std::string error_;
};

}  // namespace gf::app
