/*
 * Checks the shared context that the fixture gives: a Vulkan adapter with a name, a live device
 * and queue, loss that becomes visible after the device is destroyed, and a queue wait that
 * returns.
 */
#include "platform/gpu/context.h"
#include "platform/gpu/wgsl.h"
#include "support/gpu_fixture.h"

namespace gf {
namespace {

using GpuContextTest = test::GpuTest;

TEST_F(GpuContextTest, AdapterIsVulkanNeverNull) {
    const auto& adapter = gpu().adapter_description;
    EXPECT_EQ(adapter.backend, WGPUBackendType_Vulkan) << adapter.text();
    EXPECT_FALSE(adapter.name.empty());
    EXPECT_NE(adapter.text().find("(Vulkan, "), std::string::npos) << adapter.text();
    EXPECT_TRUE(gpu().device);
    EXPECT_TRUE(gpu().queue);
    EXPECT_FALSE(gpu().lost());
}

TEST_F(GpuContextTest, DestroyedDeviceIsReportedLost) {
    // A context of its own, so the shared one stays usable for the other tests.
    auto context = gpu::create_context({});
    ASSERT_TRUE(context) << context.error();
    EXPECT_FALSE((*context)->lost());
    // Loss is only observed after the instance processes events, so the destroy alone is not
    // enough for lost() to turn true.
    wgpuDeviceDestroy((*context)->device.get());
    wgpuInstanceProcessEvents((*context)->instance.get());
    EXPECT_TRUE((*context)->lost());
}

TEST_F(GpuContextTest, FinishQueueReturnsOnceSubmittedWorkIsDone) {
    // The command buffer records nothing, yet finish_queue must still wait for its submission and
    // return success.
    auto encoder = gpu::CommandEncoder::acquire(wgpuDeviceCreateCommandEncoder(gpu().device.get(), nullptr));
    auto commands = gpu::CommandBuffer::acquire(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(gpu().queue.get(), 1, &raw);
    auto finished = gpu().finish_queue();
    EXPECT_TRUE(finished) << finished.error();
}

}  // namespace
}  // namespace gf
