// Every instruction-set level this processor runs, and a scope that caps the
// kernels' dispatch at one of them (the static library's copy), so a test
// reaches each path on one machine.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "plugin/cpu.h"

inline std::vector<jqx::cpu::Level> Levels() {
  std::vector<jqx::cpu::Level> out;
  for (jqx::cpu::Level l :
       {jqx::cpu::kScalar, jqx::cpu::kSSE2, jqx::cpu::kSSSE3, jqx::cpu::kSSE41, jqx::cpu::kAVX2}) {
    if (l <= jqx::cpu::detected()) out.push_back(l);
  }
  return out;
}

struct CapLevel {
  explicit CapLevel(jqx::cpu::Level l) { jqx::cpu::set_cap(l); }
  ~CapLevel() { jqx::cpu::set_cap(jqx::cpu::kAVX2); }
  CapLevel(const CapLevel&) = delete;
  CapLevel& operator=(const CapLevel&) = delete;
};

// Runs body once per level this processor offers, the dispatch capped there.
template <class F>
void ForEachLevel(F&& body) {
  for (jqx::cpu::Level l : Levels()) {
    CapLevel cap(l);
    SCOPED_TRACE(testing::Message() << "cpu level " << static_cast<int>(l));
    body();
  }
}
