#include "plugin/cpu.h"

#include <atomic>

namespace jqx::cpu {
namespace {

Level Detect() {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return kAVX2;
  if (__builtin_cpu_supports("sse4.1")) return kSSE41;
  if (__builtin_cpu_supports("ssse3")) return kSSSE3;
  return kSSE2;
#else
  return kScalar;
#endif
}

std::atomic<int> gCap{kAVX2};

}  // namespace

Level detected() {
  static const Level d = Detect();
  return d;
}

Level level() {
  const int cap = gCap.load(std::memory_order_relaxed);
  const Level d = detected();
  return d < cap ? d : static_cast<Level>(cap);
}

void set_cap(Level cap) { gCap.store(cap, std::memory_order_relaxed); }

}  // namespace jqx::cpu
