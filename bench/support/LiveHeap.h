// SPDX-License-Identifier: MIT
// The bytes a program holds in live heap blocks: every block malloc, calloc,
// realloc or an aligned allocation handed out and nobody has freed yet, at
// its usable size (what the block really occupies, bar the allocator's few
// bytes of header). It counts what the program's code holds, its libraries'
// (Lua, SDL, image and font decoders) included, and nothing the allocator
// keeps for itself: freed blocks waiting in its per-thread caches and bins,
// the bookkeeping of its arenas, pages not yet given back to the system.
//
// Include it in exactly one file of a program: it puts counting versions of
// the C allocation functions in front of glibc's (operator new allocates
// through malloc, so C++ allocations are counted too).
#pragma once

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

namespace orv::bench {
inline std::atomic<int64_t> liveHeapBytes{0};
// [Unit: bytes] Held in live heap blocks now.
inline int64_t LiveHeapBytes() { return liveHeapBytes.load(std::memory_order_relaxed); }
namespace detail {
inline void* Counted(void* p) {
  if (p) liveHeapBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
inline void Uncount(void* p) {
  if (p) liveHeapBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace detail
}  // namespace orv::bench

extern "C" {
void* malloc(size_t n) { return orv::bench::detail::Counted(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) { return orv::bench::detail::Counted(__libc_calloc(n, size)); }
void free(void* p) {
  orv::bench::detail::Uncount(p);
  __libc_free(p);
}
void* realloc(void* p, size_t n) {
  // A failed realloc leaves the old block as it was.
  const size_t before = p ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, n);
  if (!q && n != 0) return nullptr;
  orv::bench::liveHeapBytes.fetch_sub(static_cast<int64_t>(before), std::memory_order_relaxed);
  return orv::bench::detail::Counted(q);
}
void* memalign(size_t alignment, size_t n) { return orv::bench::detail::Counted(__libc_memalign(alignment, n)); }
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
void* valloc(size_t n) { return orv::bench::detail::Counted(__libc_valloc(n)); }
void* pvalloc(size_t n) { return orv::bench::detail::Counted(__libc_pvalloc(n)); }
int posix_memalign(void** out, size_t alignment, size_t n) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
