// SPDX-License-Identifier: MIT
// A counting global operator new for the benchmark programs, to show how
// many allocations a hot path makes. Include it in exactly one file of a
// program: it replaces the program's operator new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace orv::bench {
// Allocations counted so far (only while counting is on; it is on by default).
inline std::atomic<long> allocations{0};
inline std::atomic<bool> counting{true};
}  // namespace orv::bench

// GCC sees malloc behind the replaced operator new and free behind delete, and
// warns about the pair once both are inlined; they do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t n) {
  if (orv::bench::counting.load(std::memory_order_relaxed))
    orv::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
