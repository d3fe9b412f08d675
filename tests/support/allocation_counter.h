// Counts heap allocations of the whole test program, so a test can show that a hot path allocates
// nothing:
//
//   gf::test::AllocationCounter counter;
//   walker.step(...);
//   EXPECT_EQ(counter.allocations(), 0);
//
// Linking this file replaces the global operator new and delete of the program (they live in the .cpp,
// away from any test code, where g++ cannot pair an inlined delete with the wrong allocator).
#pragma once

#include <cstdint>

namespace gf::test {

class AllocationCounter {
  public:
    AllocationCounter();
    // Allocations by any thread since construction.
    std::int64_t allocations() const;

  private:
    std::int64_t start_;
};

}  // namespace gf::test
