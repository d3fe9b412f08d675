// Writes that an abrupt end of the program lets finish first: a save, from its first byte to its
// rename. Whoever ends the program without running its destructors (the display gone) waits a moment
// for them, so that the file on disk is the new one rather than the old one beside a temporary.
//
//   {
//       gf::WriteInFlight writing;
//       ...write the temporary, rename it over the save...
//   }
#pragma once

#include <chrono>

namespace gf {

class WriteInFlight {
  public:
    WriteInFlight();
    ~WriteInFlight();
    WriteInFlight(const WriteInFlight&) = delete;
    WriteInFlight& operator=(const WriteInFlight&) = delete;
};

// Waits until no `WriteInFlight` stands, or `limit` has passed; true when none stands. Takes no lock and
// allocates nothing, so a thread about to end the program may call it whatever the others hold.
bool wait_for_writes_in_flight(std::chrono::milliseconds limit);

}  // namespace gf
