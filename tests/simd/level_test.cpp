// The names JQX_CPU_LEVEL takes, and the level the kernels run at staying
// within what the processor offers and what the environment allows.
#include "simd/level.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace simd = jqx::simd;

TEST(SimdLevel, NamesOfTheLevels) {
  const struct {
    const char* name;
    int level;
  } cases[] = {{"scalar", simd::kScalar},
               {"sse2", simd::kSSE2},
               {"ssse3", simd::kSSSE3},
               {"sse41", simd::kSSE41},
               {"avx2", simd::kAVX2},
               {"avx512", simd::kAVX512},
               {"neon", simd::kNEON},
               {"AVX2", -1},
               {"sse4.1", -1},
               {"", -1},
               {"avx-512", -1},
               {"sse2 ", -1},
               {"NEON", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(simd::LevelNamed(c.name), c.level) << c.name;
    if (c.level >= 0) {
      EXPECT_STREQ(simd::LevelName(static_cast<simd::Level>(c.level)), c.name);
    }
  }
  EXPECT_EQ(simd::LevelNamed(nullptr), -1);
}

TEST(SimdLevel, ChosenWithinTheProcessorAndTheEnvironment) {
  EXPECT_TRUE(simd::Runs(simd::Detected()));
  EXPECT_TRUE(simd::Runs(simd::Chosen()));
  EXPECT_LE(simd::Chosen(), simd::Detected());
  EXPECT_TRUE(simd::Runs(simd::kScalar));
  const int named = simd::LevelNamed(std::getenv("JQX_CPU_LEVEL"));
  // A level this processor runs is taken; any other value (no level's
  // name, another architecture's level, one above the processor's) is not.
  if (named >= 0 && simd::Runs(static_cast<simd::Level>(named))) {
    EXPECT_EQ(simd::Chosen(), named);
  } else {
    const char* env = std::getenv("JQX_CPU_LEVEL");
    EXPECT_EQ(simd::Chosen(), simd::Detected()) << "JQX_CPU_LEVEL=" << (env ? env : "(unset)");
  }
  // The architecture's levels climb from scalar; every one up to the
  // processor's own runs.
  simd::Level previous = simd::kScalar;
  bool first = true;
  for (simd::Level l : simd::ArchitectureLevels()) {
    if (first) {
      EXPECT_EQ(l, simd::kScalar);
    } else {
      EXPECT_GT(l, previous);
    }
    if (l <= simd::Detected()) {
      EXPECT_TRUE(simd::Runs(l)) << simd::LevelName(l);
    }
    previous = l;
    first = false;
  }
}

}  // namespace
