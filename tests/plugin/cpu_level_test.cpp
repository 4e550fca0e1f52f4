// The names JQX_CPU_LEVEL takes, and the level the kernels run at staying
// within what the processor offers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugin/cpu.h"

namespace {

// Matching is exact: other case, a dot or a trailing space gives -1, as do the empty string and
// null.
TEST(CpuLevel, NamesOfTheLevels) {
  const struct {
    const char* name;
    int level;
  } cases[] = {{"scalar", jqx::cpu::kScalar},
               {"sse2", jqx::cpu::kSSE2},
               {"ssse3", jqx::cpu::kSSSE3},
               {"sse41", jqx::cpu::kSSE41},
               {"avx2", jqx::cpu::kAVX2},
               {"AVX2", -1},
               {"sse4.1", -1},
               {"", -1},
               {"avx512", -1},
               {"sse2 ", -1}};
  for (const auto& c : cases) EXPECT_EQ(jqx::cpu::LevelNamed(c.name), c.level) << c.name;
  EXPECT_EQ(jqx::cpu::LevelNamed(nullptr), -1);
}

TEST(CpuLevel, NeverAboveTheProcessor) {
  EXPECT_LE(jqx::cpu::level(), jqx::cpu::detected());
  const int named = jqx::cpu::LevelNamed(std::getenv("JQX_CPU_LEVEL"));
  // getenv returns null when the variable is unset, and LevelNamed turns that, like an unknown
  // name, into -1. There is then no named ceiling to compare with, only the processor's.
  if (named >= 0) {
    EXPECT_LE(jqx::cpu::level(), named);
  }
}

}  // namespace
