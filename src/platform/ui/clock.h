// The clock the layer reads "now" from: the steady clock in the program, a hand-set one in tests.
#pragma once

#include <chrono>

namespace gf::ui {

using Instant = std::chrono::steady_clock::time_point;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(Instant start = Instant{}) : now_(start) {}
    Instant now() const override { return now_; }
    void set(Instant instant) { now_ = instant; }
    void advance(std::chrono::steady_clock::duration by) { now_ += by; }

  private:
    Instant now_;
};

}  // namespace gf::ui
