/*
 * Checks that the shared test context runs on a Vulkan adapter and has a live device that has not
 * been lost.
 */
#include "platform/gpu/context.h"
#include "platform/gpu/wgsl.h"
#include "support/gpu_fixture.h"

namespace gf {
namespace {

using GpuContextTest = test::GpuTest;

TEST_F(GpuContextTest, AdapterIsVulkanNeverNull) {
    EXPECT_EQ(gpu().adapter_description.backend, WGPUBackendType_Vulkan) << gpu().adapter_description.text();
    EXPECT_TRUE(gpu().device);
    EXPECT_FALSE(gpu().lost());
}

}  // namespace
}  // namespace gf
