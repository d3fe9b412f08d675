#include "base/write_in_flight.h"

#include <atomic>
#include <thread>

namespace gf {

namespace {

std::atomic<int> writes_in_flight{0};

}  // namespace

WriteInFlight::WriteInFlight() {
    writes_in_flight.fetch_add(1);
}

WriteInFlight::~WriteInFlight() {
    writes_in_flight.fetch_sub(1);
}

bool wait_for_writes_in_flight(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // A save takes milliseconds: looked at every millisecond, it is seen done soon after.
    while (writes_in_flight.load() > 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace gf
