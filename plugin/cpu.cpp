/*
 * Asks the processor once, then publishes the lower of its level and the cap in gLevel for level()
 * to read.
 */
#include "plugin/cpu.h"

namespace jqx::cpu {
namespace {

Level Detect() {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return kAVX2;
  if (__builtin_cpu_supports("sse4.1")) return kSSE41;
  if (__builtin_cpu_supports("ssse3")) return kSSSE3;
  // Every x86-64 processor has SSE2, so no test is needed.
  return kSSE2;
#else
  return kScalar;
#endif
}

std::atomic<int> gCap{kAVX2};

}  // namespace

namespace detail {

std::atomic<int> gLevel{-1};

Level Refresh() {
  const Level d = detected();
  const int cap = gCap.load(std::memory_order_relaxed);
  // Detected 2 under cap 4 stays 2; detected 4 under cap 1 gives 1.
  const Level l = d < cap ? d : static_cast<Level>(cap);
  gLevel.store(l, std::memory_order_relaxed);
  return l;
}

}  // namespace detail

Level detected() {
  static const Level d = Detect();
  return d;
}

void set_cap(Level cap) {
  // Must precede Refresh, which reads gCap.
  gCap.store(cap, std::memory_order_relaxed);
  detail::Refresh();
}

}  // namespace jqx::cpu
