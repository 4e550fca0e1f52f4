// Which instruction set the kernels may use, decided once from the processor;
// tests and benchmarks can cap it to reach every path on one machine.
#pragma once

namespace jqx::cpu {

enum Level : int { kScalar = 0, kSSE2 = 1, kSSSE3 = 2, kSSE41 = 3, kAVX2 = 4 };

// The highest level this processor runs, lowered by set_cap.
Level level();
// What the processor offers, ignoring the cap.
Level detected();
// Caps level() (kAVX2 lifts the cap). Not for use while kernels run on other threads.
void set_cap(Level cap);

}  // namespace jqx::cpu
