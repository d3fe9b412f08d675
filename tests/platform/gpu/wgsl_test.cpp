/*
 * Checks WGSL compilation against a real device. A valid shader must give a non-null module. An
 * invalid one must give an error string that starts with line and column and must log nothing.
 * DeviceWgslValidator must reach the same verdicts. The fixture adds a counting sink to the
 * default logger in SetUp and removes it in TearDown, so logged() counts only the current test's
 * messages.
 */
#include "platform/gpu/wgsl.h"
#include "support/gpu_fixture.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <regex>

namespace gf {
namespace {

// Counts what reaches the logger, so a test can show that a bad shader made no noise.
class CountingSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    int count = 0;

  protected:
    // Every message counts, whatever its level; base_sink takes its mutex before calling this, so
    // the increment is guarded.
    void sink_it_(const spdlog::details::log_msg&) override { ++count; }
    void flush_() override {}
};

class WgslTest : public test::GpuTest {
  protected:
    void SetUp() override {
        test::GpuTest::SetUp();
        sink_ = std::make_shared<CountingSink>();
        spdlog::default_logger()->sinks().push_back(sink_);
    }
    void TearDown() override {
        auto& sinks = spdlog::default_logger()->sinks();
        // Removes this test's sink, so the shared default logger holds no sink from a finished
        // test.
        std::erase(sinks, sink_);
    }
    int logged() const { return sink_->count; }

  private:
    std::shared_ptr<CountingSink> sink_;
};

TEST_F(WgslTest, ValidShaderGivesAModule) {
    auto module = gpu::compile_wgsl(gpu(), "@fragment fn main() -> @location(0) vec4f { return vec4f(1.0); }",
                                    "Valid Test Shader");
    ASSERT_TRUE(module) << module.error();
    EXPECT_TRUE(*module);
}

TEST_F(WgslTest, InvalidShaderGivesLineAndColumnWithoutLogging) {
    constexpr std::string_view kSource =
        "fn first() {}\n"
        "fn second() {\n"
        "    let x: f32 = 1u;\n"
        "}\n";
    auto module = gpu::compile_wgsl(gpu(), kSource, "Invalid Test Shader");
    ASSERT_FALSE(module);
    EXPECT_TRUE(std::regex_search(module.error(), std::regex("^3:\\d+: .*'f32'")))
        << "diagnostic was: " << module.error();
    EXPECT_EQ(logged(), 0) << "an invalid shader reached the log";
}

TEST_F(WgslTest, ValidatorTakesTheSameVerdicts) {
    gpu::DeviceWgslValidator validator(gpu());
    EXPECT_TRUE(validator.validate("fn f() -> f32 { return 1.0; }"));
    auto bad = validator.validate("fn f() -> f32 { return; }");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(std::regex_search(bad.error(), std::regex("^1:\\d+: "))) << bad.error();
}

}  // namespace
}  // namespace gf
