// A GPU test whose every validation error fails it: the test body runs inside an error scope that is
// checked when the test ends. Use `expect_no_gpu_errors()` to check (and reopen) the scope mid-test.
#pragma once

#include "platform/gpu/error_scope.h"
#include "support/gpu_fixture.h"

#include <memory>

namespace gf::test {

class ValidatedGpuTest : public GpuTest {
  protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scope_ = std::make_unique<gpu::ErrorScope>(gpu());
    }
    void TearDown() override {
        if (scope_) {
            auto checked = scope_->pop();
            EXPECT_TRUE(checked) << "GPU validation error: " << checked.error();
            scope_.reset();
        }
        GpuTest::TearDown();
    }
    void expect_no_gpu_errors() {
        if (!scope_)
            return;
        auto checked = scope_->pop();
        EXPECT_TRUE(checked) << "GPU validation error: " << checked.error();
        scope_ = std::make_unique<gpu::ErrorScope>(gpu());
    }

  private:
    std::unique_ptr<gpu::ErrorScope> scope_;
};

}  // namespace gf::test
