// Correctly rounded results of the mathematics functions the sweep and
// polar methods use, and sweep entries built of them. Written by
// tests/support/maths_values.py (mpmath at 600 bits); do not edit by hand.
#pragma once

#include <cstdint>
#include <limits>

namespace jqx_maths_values {

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct AngleValue {
  float angle, sine, cosine;
};
struct PointValue {
  float x, y, radius, angle;  // radius = sqrt(x*x + y*y), each step in single precision
};
struct ExpValue {
  float x, exp;
};
struct LogValue {
  double x, log;
};
struct SweepEntryValue {
  float sample, time;
};
struct SweepValue {
  int64_t lw1, lw2;
  double per_unit;
  int64_t z;
  SweepEntryValue entries[7];
};

inline constexpr AngleValue kAngles[] = {
    {0x1p-149f, 0x1p-149f, 0x1p+0f},                       // 1.40129846e-45
    {0x1.16c2p-133f, 0x1.16c2p-133f, 0x1p+0f},             // 9.9999461e-41
    {-0x1.16c2p-133f, -0x1.16c2p-133f, 0x1p+0f},           // -9.9999461e-41
    {0x1.79ca1p-67f, 0x1.79ca1p-67f, 0x1p+0f},             // 9.99999968e-21
    {0x1p-12f, 0x1p-12f, 0x1p+0f},                         // 0.000244140625
    {0x1.0624dep-10f, 0x1.0624dcp-10f, 0x1.fffffp-1f},     // 0.00100000005
    {0x1p-1f, 0x1.eaee88p-2f, 0x1.c1528p-1f},              // 0.5
    {0x1.921fb4p-1f, 0x1.6a09e6p-1f, 0x1.6a09e8p-1f},      // 0.785398126
    {0x1p+0f, 0x1.aed548p-1f, 0x1.14a28p-1f},              // 1
    {-0x1p+0f, -0x1.aed548p-1f, 0x1.14a28p-1f},            // -1
    {0x1.921fb6p+0f, 0x1p+0f, -0x1.777a5cp-25f},           // 1.57079637
    {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1p+0f},          // 3.14159274
    {0x1.2d97c8p+2f, -0x1p+0f, 0x1.99bc5cp-27f},           // 4.71238899
    {0x1.921fb6p+2f, 0x1.777a5cp-23f, 0x1p+0f},            // 6.28318548
    {0x1.f6a7a2p+2f, 0x1p+0f, 0x1.2aa70cp-23f},            // 7.85398149
    {-0x1.921fb6p+1f, 0x1.777a5cp-24f, -0x1p+0f},          // -3.14159274
    {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},          // 100
    {0x1.86ap+16f, 0x1.24daaap-5f, -0x1.ffac38p-1f},       // 100000
    {0x1.4665d2p+25f, -0x1p+0f, 0x1.927bccp-27f},          // 42781604
    {0x1.b86d92p+50f, 0x1p+0f, -0x1.0df32ep-23f},          // 1.93702287e+15
    {0x1.cc0182p+72f, 0x1p+0f, -0x1.da72e8p-25f},          // 8.48561092e+21
    {0x1.f37c8ap+95f, 0x1p+0f, -0x1.bbdd52p-30f},          // 7.72917892e+28
    {0x1.7b9b4p+127f, 0x1.8d47bap-25f, -0x1p+0f},          // 2.52291757e+38
    {0x1.2a05f2p+33f, -0x1.f334c8p-2f, 0x1.bf098ap-1f},    // 1e+10
    {0x1.c6bf52p+49f, 0x1.fd267ep-1f, 0x1.af8c6p-4f},      // 9.99999987e+14
    {0x1p+50f, 0x1.fc4f5ep-2f, 0x1.bc7712p-1f},            // 1.12589991e+15
    {0x1.3c0ca2p+50f, -0x1.1d9d3p-4f, -0x1.fec0f6p-1f},    // 1.38999973e+15
    {-0x1.c6bf52p+49f, -0x1.fd267ep-1f, 0x1.af8c6p-4f},    // -9.99999987e+14
    {0x1.158e46p+63f, 0x1.27fc72p-1f, 0x1.a1c67cp-1f},     // 9.99999998e+18
    {0x1.93e594p+99f, -0x1.95136p-1f, -0x1.392444p-1f},    // 1.00000002e+30
    {-0x1.93e594p+99f, 0x1.95136p-1f, -0x1.392444p-1f},    // -1.00000002e+30
    {0x1.342618p+116f, -0x1.ffaaacp-1f, -0x1.278c42p-5f},  // 1.00000004e+35
    {0x1.fffffep+127f, -0x1.0b3366p-1f, 0x1.b4bf2cp-1f},   // 3.40282347e+38
    {-0x1.fffffep+127f, 0x1.0b3366p-1f, 0x1.b4bf2cp-1f},   // -3.40282347e+38
    {kInfF, kNaNF, kNaNF},
    {-kInfF, kNaNF, kNaNF},
    {kNaNF, kNaNF, kNaNF},
};

inline constexpr PointValue kPoints[] = {
    {0x1.8p+1f, 0x1p+2f, 0x1.4p+2f, 0x1.dac67p-1f},              // (3, 4)
    {-0x1p+0f, 0.0f, 0x1p+0f, 0x1.921fb6p+1f},                   // (-1, 0)
    {0.0f, -0x1p+1f, 0x1p+1f, -0x1.921fb6p+0f},                  // (0, -2)
    {0x1p+0f, 0x1p+0f, 0x1.6a09e6p+0f, 0x1.921fb6p-1f},          // (1, 1)
    {-0x1p+0f, -0x1p+0f, 0x1.6a09e6p+0f, -0x1.2d97c8p+1f},       // (-1, -1)
    {0x1p+0f, 0x1p-1f, 0x1.1e377ap+0f, 0x1.dac67p-2f},           // (1, 0.5)
    {0x1.8p+0f, -0x1.4p+1f, 0x1.752e5p+1f, -0x1.07c6c6p+0f},     // (1.5, -2.5)
    {-0x1.8p+1f, 0x1.4484cp-100f, 0x1.8p+1f, 0x1.921fb6p+1f},    // (-3, 1e-30)
    {0x1.79ca1p-67f, 0x1p+0f, 0x1p+0f, 0x1.921fb6p+0f},          // (9.99999968e-21, 1)
    {0x1p+0f, 0x1.79ca1p-67f, 0x1p+0f, 0x1.79ca1p-67f},          // (1, 9.99999968e-21)
    {0x1.16c2p-133f, 0x1.16c2p-133f, 0.0f, 0x1.921fb6p-1f},      // (9.9999461e-41, 9.9999461e-41)
    {-0x1.93e594p+99f, 0x1.4484cp-100f, kInfF, 0x1.921fb6p+1f},  // (-1.00000002e+30, 1e-30)
    {0x1p+0f, 0x1.93e594p+99f, kInfF, 0x1.921fb6p+0f},           // (1, 1.00000002e+30)
    {0x1.fffffep+127f, -0x1.fffffep+127f, kInfF,
     -0x1.921fb6p-1f},                                          // (3.40282347e+38, -3.40282347e+38)
    {0x1.158e46p+63f, 0x1.a0556ap+64f, kInfF, 0x1.3fc176p+0f},  // (9.99999998e+18, 3.0000001e+19)
    {0.0f, 0.0f, 0.0f, 0.0f},                                   // (0, 0)
    {-0.0f, -0.0f, 0.0f, -0x1.921fb6p+1f},                      // (-0, -0)
    {0x1p+0f, -0.0f, 0x1p+0f, -0.0f},                           // (1, -0)
    {-0x1.16c2p-133f, 0x1.16c2p-134f, 0.0f, 0x1.56c6e8p+1f},    // (-9.9999461e-41, 4.99997305e-41)
};

inline constexpr ExpValue kExps[] = {
    {0.0f, 0x1p+0f},                      // 0
    {-0.0f, 0x1p+0f},                     // -0
    {0x1.16c2p-133f, 0x1p+0f},            // 9.9999461e-41
    {-0x1.16c2p-133f, 0x1p+0f},           // -9.9999461e-41
    {0x1.ad7f2ap-24f, 0x1.000002p+0f},    // 1.00000001e-07
    {0x1p+0f, 0x1.5bf0a8p+1f},            // 1
    {-0x1p+0f, 0x1.78b564p-2f},           // -1
    {0x1p-1f, 0x1.a61298p+0f},            // 0.5
    {0x1.4p+3f, 0x1.5829dcp+14f},         // 10
    {-0x1.4p+3f, 0x1.7cd79cp-15f},        // -10
    {0x1.62e42ep+6f, 0x1.ffff08p+127f},   // 88.7228317
    {0x1.62e43p+6f, kInfF},               // 88.7228394
    {0x1.9p+6f, kInfF},                   // 100
    {-0x1.5d3334p+6f, 0x1.098716p-126f},  // -87.3000031
    {-0x1.9p+6f, 0x1.bp-145f},            // -100
    {-0x1.9f999ap+6f, 0x1p-149f},         // -103.900002
    {-0x1.ap+6f, 0.0f},                   // -104
    {0x1.db5c28p+5f, 0x1.a71fbep+85f},    // 59.4199982
    {-0x1.db5c28p+5f, 0x1.35c5a8p-86f},   // -59.4199982
    {kInfF, kInfF},
    {-kInfF, 0.0f},
    {kNaNF, kNaNF},
};

inline constexpr LogValue kLogs[] = {
    {0x1p+0, 0.0},                                     // 1
    {0x1p+1, 0x1.62e42fefa39efp-1},                    // 2
    {0x1.4p+3, 0x1.26bb1bbb55516p+1},                  // 10
    {0x1.999999999999ap-4, -0x1.26bb1bbb55515p+1},     // 0.10000000000000001
    {0x1.f4p+9, 0x1.ba18a998fffap+2},                  // 1000
    {0x1.388p+14, 0x1.3ce95eba4f8b4p+3},               // 20000
    {0x1.0000000000001p+0, 0x1.fffffffffffffp-53},     // 1.0000000000000002
    {0x1.fffffffffffffp-1, -0x1p-53},                  // 0.99999999999999989
    {0x1.fffffca501acbp-1, -0x1.ad7f2b1049b9fp-24},    // 0.99999990000000005
    {0x1.5bf0a8b145769p+1, 0x1p+0},                    // 2.7182818284590451
    {0x0.0000000000001p-1022, -0x1.74385446d71c3p+9},  // 4.9406564584124654e-324
    {0x1p-1022, -0x1.6232bdd7abcd2p+9},                // 2.2250738585072014e-308
    {0x1.56e1fc2f8f359p-997, -0x1.5963447f87fb5p+9},   // 1e-300
    {0x1.7e43c8800759cp+996, 0x1.5963447f87fb5p+9},    // 1.0000000000000001e+300
    {0x1.fffffffffffffp+1023, 0x1.62e42fefa39efp+9},   // 1.7976931348623157e+308
    {0x1p+63, 0x1.5d589f2fe5107p+5},                   // 9.2233720368547758e+18
    {0x1.8p-62, -0x1.548ea9f28e8efp+5},                // 3.2526065174565133e-19
    {0.0, -kInf},                                      // 0
    {-0.0, -kInf},                                     // -0
    {-0x1p+0, kNaN},                                   // -1
    {kInf, kInf},                                      // inf
    {kNaN, kNaN},
};

// The sweep's entries i = 0 .. Z-1; the comment gives each entry's phase.
inline constexpr SweepValue kSweeps[] = {
    {1,
     20000,
     1.0,
     7,
     {
         {0.0f, 0.0f},                       // 0
         {0x1.36c608p-1f, 0x1.921fb6p+6f},   // 12688.1943
         {-0x1.db5bf8p-1f, 0x1.921fb6p+7f},  // 253776496
         {0x1.a71edap-1f, 0x1.2d97c8p+8f},   // 5.07553304e+12
         {0x1.86a906p-2f, 0x1.921fb6p+8f},   // 1.0151053e+17
         {-0x1.91a6b2p-1f, 0x1.f6a7a2p+8f},  // 2.03021188e+21
         {0x1.c4d054p-1f, 0x1.2d97c8p+9f},   // 4.06042582e+25
     }},
    {20,
     20000,
     0.25,
     6,
     {
         {0.0f, 0.0f},                        // 0
         {0x1.c1a3f8p-1f, 0x1.921fb6p+8f},    // 1.81916926e+13
         {0x1.30c0f6p-1f, 0x1.921fb6p+9f},    // 1.81916982e+25
         {-0x1.5019b2p-1f, 0x1.2d97c8p+10f},  // 1.81917407e+37
         {kNaNF, 0x1.921fb6p+10f},            // inf
         {kNaNF, 0x1.f6a7a2p+10f},            // inf
     }},
    {20000,
     20,
     100.0,
     6,
     {
         {-0.0f, 0.0f},                      // -0
         {0x1.e34f16p-1f, 0x1.015bfap+0f},   // 1214.21667
         {-0x1.18e6cap-1f, 0x1.015bfap+1f},  // 2347.38989
         {-0x1.ffcf78p-2f, 0x1.8209f6p+1f},  // 3404.92847
         {-0x1.ff3f76p-5f, 0x1.015bfap+2f},  // 4391.88037
         {-0x1.e4c46cp-2f, 0x1.41b2f8p+2f},  // 5312.9585
     }},
    {std::numeric_limits<int64_t>::max(),
     3,
     0.001,
     3,
     {
         {-0.0f, 0.0f},                      // -0
         {0x1.fe76f4p-2f, 0x1.88b2f8p+16f},  // 1.36134878e+18
         {0x1.fe76f4p-2f, 0x1.88b2f8p+17f},  // 1.36134878e+18
     }},
    {440,
     880,
     3.0,
     5,
     {
         {0.0f, 0.0f},                       // 0
         {-0x1.192bb4p-5f, 0x1.0c1524p+5f},  // 1036.68921
         {-0x1.583da8p-1f, 0x1.0c1524p+6f},  // 2342.83545
         {-0x1.d7270cp-1f, 0x1.921fb6p+6f},  // 3988.47681
         {-0x1.ddb90cp-1f, 0x1.0c1524p+7f},  // 6061.85547
     }},
};

}  // namespace jqx_maths_values
