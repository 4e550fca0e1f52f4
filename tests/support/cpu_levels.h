// Every instruction-set level of this architecture that this processor runs,
// lowest (scalar) first: each family's table of kernels for a level is asked
// for directly, so a test reaches every path on one machine.
#pragma once

#include <vector>

#include "simd/level.h"

inline std::vector<jqx::simd::Level> Levels() {
  std::vector<jqx::simd::Level> out;
  for (jqx::simd::Level l : jqx::simd::ArchitectureLevels()) {
    if (jqx::simd::Runs(l)) out.push_back(l);
  }
  return out;
}
