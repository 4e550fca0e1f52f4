// Every instruction-set level of this architecture that this processor runs,
// and a scope that caps the kernels' dispatch at one of them (the static
// library's copy), so a test reaches each path on one machine.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "plugin/cpu.h"
#include "simd/level.h"

// Lowest (scalar) first; the last is the processor's own.
inline std::vector<jqx::cpu::Level> Levels() {
  std::vector<jqx::cpu::Level> out;
  for (jqx::simd::Level l : jqx::simd::ArchitectureLevels()) {
    if (jqx::simd::Runs(l)) out.push_back(l);
  }
  return out;
}

struct CapLevel {
  explicit CapLevel(jqx::cpu::Level l) { jqx::cpu::set_cap(l); }
  ~CapLevel() { jqx::cpu::set_cap(Levels().back()); }
  CapLevel(const CapLevel&) = delete;
  CapLevel& operator=(const CapLevel&) = delete;
};

// Runs body once per level this processor offers, the dispatch capped there.
template <class F>
void ForEachLevel(F&& body) {
  for (jqx::cpu::Level l : Levels()) {
    CapLevel cap(l);
    SCOPED_TRACE(testing::Message() << "cpu level " << jqx::simd::LevelName(l));
    body();
  }
}
