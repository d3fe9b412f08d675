// Test-only allocation counter (count_allocations.cpp replaces the global operator new).
#pragma once

#include <atomic>
#include <cstdint>

std::uint64_t allocation_count();
