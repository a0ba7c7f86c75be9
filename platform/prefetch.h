// A hint to bring a cache line in before it is read. Loops made only of the compiler's own prefetch
// builtin count as loops without effect and are deleted whole, so on x86 the hint is an instruction
// the compiler must keep.
#pragma once
#include <cstddef>

namespace platform {

inline void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Every cache line of [p, p + bytes).
inline void PrefetchBytes(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t o = 0; o < bytes; o += 64) Prefetch(c + o);
}

}  // namespace platform
