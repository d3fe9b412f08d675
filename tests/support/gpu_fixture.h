// The GPU for tests: one context per test program, created on first use on the Vulkan adapter (lavapipe
// where the machine has no GPU). Without an adapter a GPU test skips with the reason, or fails when the
// environment says CI=true, where a missing adapter is a broken machine, never a pass.
#pragma once

#include "platform/gpu/context.h"

#include <gtest/gtest.h>

namespace gf::test {

// The shared context, or nullptr with `reason` set.
gpu::GpuContext* shared_gpu_context(std::string* reason = nullptr);

class GpuTest : public ::testing::Test {
  protected:
    void SetUp() override;
    gpu::GpuContext& gpu() { return *context_; }

  private:
    gpu::GpuContext* context_ = nullptr;
};

}  // namespace gf::test
