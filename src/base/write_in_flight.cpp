#include "base/write_in_flight.h"

#include <time.h>

#include <atomic>

namespace gf {

namespace {

std::atomic<int> writes_in_flight{0};

std::chrono::nanoseconds monotonic_now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

WriteInFlight::WriteInFlight() {
    writes_in_flight.fetch_add(1);
}

WriteInFlight::~WriteInFlight() {
    writes_in_flight.fetch_sub(1);
}

bool wait_for_writes_in_flight(std::chrono::milliseconds limit) {
    const auto until = monotonic_now() + limit;
    // A save takes milliseconds: looked at every millisecond, it is seen done soon after.
    const timespec pause{0, 1'000'000};
    while (writes_in_flight.load() > 0) {
        if (monotonic_now() >= until)
            return false;
        ::nanosleep(&pause, nullptr);
    }
    return true;
}

}  // namespace gf
