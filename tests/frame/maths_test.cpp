// The mathematics functions of the sweep and polar methods against correctly
// rounded values (tests/support/maths_values.h): as the plugin takes them on
// this platform (frame/maths.h), and musl's (third_party/musl/), which the
// Windows library links in, built and checked here on every platform.
#include "frame/maths.h"

#include <gtest/gtest.h>

#include "support/maths_values.h"
#include "support/units.h"
#include "third_party/musl/jqx_musl_math.h"

namespace {

namespace mv = jqx_maths_values;

struct Library {
  const char* name;
  float (*sin)(float);
  float (*cos)(float);
  void (*sincos)(float, float*, float*);
  float (*exp)(float);
  float (*atan2)(float, float);
  float (*sqrt)(float);
  double (*log)(double);
};

// The plugin's calls (in lambdas: a standard function's address is not
// to be taken).
const Library kLibraries[] = {
    {"this platform's", [](float x) { return jqx::maths::sin(x); },
     [](float x) { return jqx::maths::cos(x); },
     [](float x, float* s, float* c) { jqx::maths::sincos(x, s, c); },
     [](float x) { return jqx::maths::exp(x); },
     [](float y, float x) { return jqx::maths::atan2(y, x); },
     [](float x) { return jqx::maths::sqrt(x); }, [](double x) { return jqx::maths::log(x); }},
    {"musl's", jqx_musl_sinf, jqx_musl_cosf, jqx_musl_sincosf, jqx_musl_expf, jqx_musl_atan2f,
     jqx_musl_sqrtf, jqx_musl_log},
};

// Within a unit of the true sine and cosine, from large angles as well; the
// two from one call are those of the separate calls.
TEST(Maths, SineAndCosineWithinAUnit) {
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.name);
    for (const mv::AngleValue& a : mv::kAngles) {
      SCOPED_TRACE(testing::Message() << "angle " << std::hexfloat << a.angle);
      const float s = lib.sin(a.angle);
      const float c = lib.cos(a.angle);
      EXPECT_TRUE(WithinUnits(s, a.sine, 1));
      EXPECT_TRUE(WithinUnits(c, a.cosine, 1));
      float s2, c2;
      lib.sincos(a.angle, &s2, &c2);
      EXPECT_TRUE(WithinUnits(s2, s, 0));
      EXPECT_TRUE(WithinUnits(c2, c, 0));
    }
  }
}

TEST(Maths, ExponentialWithinAUnit) {
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.name);
    for (const mv::ExpValue& e : mv::kExps) {
      EXPECT_TRUE(WithinUnits(lib.exp(e.x), e.exp, 1)) << "exp of " << std::hexfloat << e.x;
    }
  }
}

// The square root exact (it is rounded correctly everywhere), the
// arctangent within a unit, signed zeros and quadrants included.
TEST(Maths, SquareRootAndArctangent) {
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.name);
    for (const mv::PointValue& p : mv::kPoints) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << "(" << p.x << ", " << p.y << ")");
      EXPECT_TRUE(WithinUnits(lib.sqrt(p.x * p.x + p.y * p.y), p.radius, 0));
      EXPECT_TRUE(WithinUnits(lib.atan2(p.y, p.x), p.angle, 1));
    }
  }
}

// Subnormal to the largest double, 0, negatives and infinity.
TEST(Maths, LogarithmWithinAUnit) {
  for (const Library& lib : kLibraries) {
    SCOPED_TRACE(lib.name);
    for (const mv::LogValue& l : mv::kLogs) {
      EXPECT_TRUE(WithinUnits(lib.log(l.x), l.log, 1)) << "log of " << std::hexfloat << l.x;
    }
  }
}

}  // namespace
