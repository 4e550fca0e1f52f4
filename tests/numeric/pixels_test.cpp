// Colour key replacement and channel sums: the kernels against the per-pixel
// rules at every processor level, run length and alignment, the key bounds
// over every byte, and the three registered methods through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "extensions/numeric/pixels_internal.h"
#include "plugin/declarations.h"
#include "reference/pixels_reference.h"
#include "simd/level.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/host_test.h"
#include "support/kernel_sweep.h"

namespace {

namespace pi = jqx::pixels_internal;
using jqx::simd::Level;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// ---------------------------------------------------------------- kernels

// Runs `kernel` and `reference` on the same pixels for every level, start
// alignment 0..63, pixel count 0..40 and some longer runs, on guarded
// buffers. fill(channel, rng) makes each byte.
template <class Kernel, class Reference, class Fill>
bool SweepPixels(Kernel kernel, Reference reference, Fill fill) {
  return sweep::InPlace(
      {.lengths = sweep::UpTo(40, 4, 400)}, 4,
      [&](Level l, uint8_t* p, size_t n) { kernel(pi::PixelKernelsFor(l), p, n); }, reference,
      [&](sweep::Model& m, size_t n, size_t, std::mt19937& rng) {
        for (size_t i = 0; i < 4 * n; ++i) m[0][i] = fill(i % 4, rng);
      });
}

TEST(PixelsKernel, ReplaceKeyMatchesTheRule) {
  struct Case {
    int64_t key[4];
    double tolerance;
  };
  const Case cases[] = {
      {{100, 120, 140, 160}, 0.1},   // bounds 90..110, 108..132, 126..154, 144..176
      {{3, 3, 3, 3}, 0.1},           // 2..3 by truncation
      {{0, 255, 7, 200}, 0.0},       // exact key, 0 matches only 0
      {{250, 250, 250, 250}, 0.05},  // upper bound past 255
      {{-3, 10, 10, 10}, 0.5},       // negative key: some bounds below every byte
  };
  const int64_t dest[4] = {0x1AB, -1, 0x7F, 256};
  const uint8_t dest_bytes[4] = {0xAB, 0xFF, 0x7F, 0x00};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key[0] << " tolerance " << c.tolerance);
    uint8_t lo[4], hi[4];
    const bool any = pi::KeyBounds(c.key, c.tolerance, lo, hi);
    // Bytes near the bounds of each channel, so about a tenth of the pixels match.
    auto fill = [&](size_t ch, std::mt19937& rng) {
      const double k = static_cast<double>(c.key[ch]);
      const double edges[] = {k * (1 - c.tolerance), k * (1 + c.tolerance), k};
      const double e = edges[rng() % 3] + static_cast<int>(rng() % 3) - 1;
      return static_cast<uint8_t>(e < 0 ? 0 : e > 255 ? 255 : e);
    };
    const bool ok = SweepPixels(
        [&](const pi::PixelKernels& k, uint8_t* p, size_t n) {
          if (any) k.replace_key(p, n, lo, hi, dest_bytes);
        },
        [&](uint8_t* p, size_t n) { jqx_ref::ReplaceKey(p, n, c.key, dest, c.tolerance); }, fill);
    if (!ok) return;
  }
}

TEST(PixelsKernel, FourthFromSumMatchesTheRule) {
  // Bytes from a small set so that sums of 0 and every boundary turn up.
  const uint8_t values[] = {0, 0, 0, 1, 9, 127, 128, 254, 255};
  auto fill = [&](size_t, std::mt19937& rng) { return values[rng() % sizeof values]; };
  for (int64_t byte_max :
       {kMin64, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{255}, int64_t{256}, int64_t{600},
        int64_t{765}, int64_t{1020}, int64_t{1274}, int64_t{1275}, int64_t{1276}, kMax64}) {
    for (bool with_byte3 : {false, true}) {
      for (bool with_sum0 : {false, true}) {
        SCOPED_TRACE(testing::Message() << "byte_max " << byte_max << " with_byte3 " << with_byte3
                                        << " with_sum0 " << with_sum0);
        const bool ok =
            SweepPixels([&](const pi::PixelKernels& k, uint8_t* p,
                            size_t n) { k.fourth_from_sum(p, n, with_byte3, byte_max, with_sum0); },
                        [&](uint8_t* p, size_t n) {
                          jqx_ref::FourthFromSum(p, n, with_byte3, byte_max, with_sum0);
                        },
                        fill);
        if (!ok) return;
      }
    }
  }
}

// Every sum 0..1020 once, through the vector paths and the tail.
TEST(PixelsKernel, FourthFromSumCoversEverySum) {
  std::vector<uint8_t> base;
  for (int s = 0; s <= 1020; ++s) {
    const uint8_t b0 = static_cast<uint8_t>(s < 255 ? s : 255);
    const uint8_t b1 = static_cast<uint8_t>(s - b0 < 255 ? s - b0 : 255);
    const uint8_t b2 = static_cast<uint8_t>(s - b0 - b1 < 255 ? s - b0 - b1 : 255);
    base.insert(base.end(), {b0, b1, b2, static_cast<uint8_t>(s - b0 - b1 - b2)});
  }
  for (Level level : Levels()) {
    for (int64_t byte_max : {int64_t{255}, int64_t{700}, int64_t{1100}}) {
      for (bool with_byte3 : {false, true}) {
        std::vector<uint8_t> got = base, want = base;
        pi::PixelKernelsFor(level).fourth_from_sum(got.data(), got.size() / 4, with_byte3, byte_max,
                                                   true);
        jqx_ref::FourthFromSum(want.data(), want.size() / 4, with_byte3, byte_max, true);
        EXPECT_EQ(got, want) << "level " << level << " byte_max " << byte_max;
      }
    }
  }
}

// The bounds against the rule for every byte value, on keys and tolerances
// that reach NaN, infinities and bounds past the 64-bit range.
TEST(PixelsKernel, KeyBoundsAdmitExactlyTheBytesTheRuleAdmits) {
  std::vector<int64_t> keys = {0,    1,  3,    100,    255,    256,
                               1000, -1, -300, kMax64, kMin64, int64_t{1} << 62};
  std::vector<double> tolerances = {0.0,  0.1,   -0.1,   0.5,  1.0,   1.5,  2.0,  -1.0,
                                    -2.0, 1e300, -1e300, kInf, -kInf, kNaN, 1e-17};
  std::mt19937 rng(9);
  for (int i = 0; i < 200; ++i) {
    keys.push_back(static_cast<int64_t>(rng() % 600) - 100);
    tolerances.push_back(std::ldexp(static_cast<double>(rng() % 4000) - 2000, -10));
  }
  for (int64_t key : keys) {
    for (double tol : tolerances) {
      const int64_t k4[4] = {key, key, key, key};
      uint8_t lo[4], hi[4];
      const bool any = pi::KeyBounds(k4, tol, lo, hi);
      for (int b = 0; b < 256; ++b) {
        const bool got = any && lo[0] <= b && b <= hi[0];
        const bool want = jqx_ref::KeyAdmits(key, tol, static_cast<uint8_t>(b));
        if (got != want) {
          ADD_FAILURE() << "key " << key << " tolerance " << tol << " byte " << b;
          return;
        }
      }
    }
  }
}

TEST(PixelsKernel, PixelCountCoversThePartialLastPixelInsideTheBlock) {
  struct Case {
    int64_t size, offset, length;
    size_t pixels;
  };
  const Case cases[] = {
      {16, 0, 0, 4},  // to the end
      {16, 4, 0, 3},
      {18, 0, 0, 4},  // the partial last pixel would leave the block: skipped
      {20, 2, 0, 4},
      {16, 0, 6, 2},    // a last pixel past the range, still inside the block
      {6, 0, 6, 1},     // ... but not past the block
      {16, 8, 100, 2},  // a range past the end: the whole pixels inside
      {16, 16, 0, 0},
      {16, 20, 4, 0},
      {16, 13, 0, 0},  // fewer than four bytes left
      {0, 0, 6, 2},    // unknown size: the caller's range
      {0, 5, 0, 0},    // unknown size, no length: nothing
      {0, 0, kMax64, static_cast<size_t>(kMax64 / 4 + 1)},
      {16, 0, kMax64, 4},
      {kMax64, kMax64 - 3, 0, 0},
      {kMax64, kMax64 - 4, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pi::PixelCount(c.size, c.offset, c.length), c.pixels)
        << "size " << c.size << " offset " << c.offset << " length " << c.length;
  }
}

// ---------------------------------------------------------------- through the host

constexpr const char* kCalc3te = jqx::decl::Calc3te;
constexpr const char* kCalc2teCMY = jqx::decl::Calc2teCMY;
constexpr const char* kCalc2teCMYK = jqx::decl::Calc2teCMYK;

using Calc3teSig = void(REALmemoryBlock, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                        int64_t, int64_t, double, int64_t, int64_t);
using Calc2teSig = void(REALmemoryBlock, int64_t, int64_t, int64_t, bool);

class PixelsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    calc3te_ = h().method<Calc3teSig>("MemoryBlock", kCalc3te);
    cmy_ = h().method<Calc2teSig>("MemoryBlock", kCalc2teCMY);
    cmyk_ = h().method<Calc2teSig>("MemoryBlock", kCalc2teCMYK);
    ASSERT_TRUE(calc3te_ && cmy_ && cmyk_);
  }

  // The key 100, 100, 100, 100 within the tolerance, replaced by 1, 2, 3, 4.
  void Key100(REALmemoryBlock mb, double tolerance, int64_t offset, int64_t length) {
    calc3te_(mb, 100, 100, 100, 100, 0x101, 2, 3, -252, tolerance, offset, length);
  }

  void ExpectException(const char* cls, const char* message) {
    const auto e = h().take_exception();
    ASSERT_TRUE(e.has_value()) << "no exception";
    EXPECT_EQ(e->cls, cls);
    EXPECT_EQ(e->message, message);
    EXPECT_EQ(e->number, 0);
  }

  host::Fn<Calc3teSig> calc3te_;
  host::Fn<Calc2teSig> cmy_, cmyk_;
};

TEST_F(PixelsTest, Calc3teBoundsTruncateTowardZero) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int64_t key[4];
    double tolerance;
    Bytes pixel;
    bool replaced;
  };
  const Case cases[] = {
      {{100, 100, 100, 100}, 0.1, {90, 110, 100, 95}, true},
      {{100, 100, 100, 100}, 0.1, {89, 100, 100, 100}, false},
      {{100, 100, 100, 100}, 0.1, {100, 100, 100, 111}, false},
      {{100, 100, 100, 100}, 0.0, {100, 100, 100, 100}, true},
      {{100, 100, 100, 100}, 0.0, {100, 100, 101, 100}, false},
      {{100, 100, 100, 100}, -0.1, {100, 100, 100, 100}, false},  // lower bound above upper
      {{0, 100, 100, 100}, 0.5, {0, 100, 100, 100}, true},        // key 0: only the byte 0
      {{0, 100, 100, 100}, 0.5, {1, 100, 100, 100}, false},
      {{3, 3, 3, 3}, 0.1, {2, 3, 2, 3}, true},  // 2.7 and 3.3 truncated
      {{3, 3, 3, 3}, 0.1, {1, 3, 3, 3}, false},
      {{3, 3, 3, 3}, 0.1, {3, 4, 3, 3}, false},
      {{255, 255, 255, 255}, 0.01, {255, 253, 254, 255}, true},   // 252.45 .. 257.55
      {{-10, 100, 100, 100}, 0.5, {0, 100, 100, 100}, false},     // bounds below every byte
      {{100, 100, 100, 100}, kNaN, {100, 100, 100, 100}, false},  // no bound at all
      {{100, 100, 100, 100}, kInf, {0, 255, 7, 100}, true},       // every byte
      {{0, 100, 100, 100}, kInf, {0, 100, 100, 100}, false},      // 0 times infinity
      {{kMax64, 1, 1, 1}, 0.5, {255, 1, 1, 1}, false},            // bounds far above 255
      {{kMax64, 1, 1, 1}, 2.0, {9, 1, 1, 1}, true},               // -9.2e18 .. 2.8e19
      {{kMin64, 0, 0, 0}, -2.0, {200, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    REALmemoryBlock mb = h().guarded_block(c.pixel);
    calc3te_(mb, c.key[0], c.key[1], c.key[2], c.key[3], 0x1FF, -2, 256 + 3, 4, c.tolerance, 0, 0);
    const Bytes replaced = {0xFF, 0xFE, 3, 4};
    EXPECT_BYTES_EQ(h().bytes(mb), c.replaced ? replaced : c.pixel)
        << "key " << c.key[0] << " tolerance " << c.tolerance << " pixel " << int{c.pixel[0]} << ","
        << int{c.pixel[1]} << "," << int{c.pixel[2]} << "," << int{c.pixel[3]};
    ExpectNoException();
  }
}

TEST_F(PixelsTest, Calc2teFourthChannelFromTheSum) {
  struct Case {
    bool cmyk;
    int64_t byte_max;
    bool with_sum0;
    Bytes pixel;
    uint8_t byte3;
  };
  const Case cases[] = {
      {false, 255, true, {10, 20, 30, 99}, 195},
      {false, 255, true, {100, 100, 100, 99}, 0},
      {false, 255, true, {0, 0, 1, 99}, 254},
      {false, 255, true, {0, 0, 0, 99}, 0},
      {false, 255, false, {0, 0, 0, 99}, 255},
      {false, 600, true, {10, 10, 10, 99}, 255},
      {false, 600, false, {0, 0, 0, 99}, 255},
      {false, 100, false, {0, 0, 0, 99}, 100},
      {false, 0, false, {0, 0, 0, 99}, 0},
      {false, 0, true, {1, 2, 3, 99}, 0},
      {false, -5, false, {0, 0, 0, 99}, 0},
      {false, kMin64, false, {1, 0, 0, 9}, 0},
      {false, kMax64, true, {255, 255, 255, 9}, 255},
      {false, 40, true, {10, 10, 10, 200}, 10},  // byte 3 not in the sum
      {true, 255, true, {10, 20, 30, 40}, 155},
      {true, 255, true, {0, 0, 0, 0}, 0},
      {true, 255, false, {0, 0, 0, 0}, 255},
      {true, 255, true, {0, 0, 0, 9}, 246},
      {true, 255, true, {100, 100, 50, 5}, 0},
      {true, 1100, true, {255, 255, 255, 255}, 80},
  };
  for (const Case& c : cases) {
    REALmemoryBlock mb = h().guarded_block(c.pixel);
    (c.cmyk ? cmyk_ : cmy_)(mb, c.byte_max, 0, 0, c.with_sum0);
    Bytes want = c.pixel;
    want[3] = c.byte3;
    EXPECT_BYTES_EQ(h().bytes(mb), want)
        << (c.cmyk ? "CMYK" : "CMY") << " iByteMax " << c.byte_max << " WithSum0 " << c.with_sum0;
    ExpectNoException();
  }
}

// Which pixels each method processes for a range: every fourth byte from the
// offset below offset + L, whole pixels only inside a block of known size.
TEST_F(PixelsTest, RangeWithAPartialLastPixel) {
  struct Case {
    size_t size;
    int64_t offset, length;
    std::vector<size_t> starts;  // of the pixels processed
  };
  const Case cases[] = {
      {12, 0, 6, {0, 4}},     // the second pixel covers two bytes past the range
      {12, 2, 6, {2, 6}},     // likewise at an odd offset
      {12, 3, 1, {3}},        // one byte: one pixel
      {12, 0, 0, {0, 4, 8}},  // no length: to the end
      {10, 0, 0, {0, 4}},     // the partial last pixel would leave the block
      {10, 1, 0, {1, 5}},     // likewise at an odd offset
      {6, 0, 6, {0}},         // likewise with a length
      {12, 4, 100, {4, 8}},   // a length past the end: the whole pixels inside
      {12, 9, 0, {}},         // three bytes left
      {12, 12, 4, {}},        // offset at the end
      {12, 40, 0, {}},        // offset past the end
  };
  for (int method = 0; method < 3; ++method) {
    for (const Case& c : cases) {
      Bytes in(c.size);
      for (size_t i = 0; i < c.size; ++i) in[i] = static_cast<uint8_t>(100 + i);
      Bytes want = in;
      for (size_t at : c.starts) {
        if (method == 0) {
          want[at] = 1, want[at + 1] = 2, want[at + 2] = 3, want[at + 3] = 4;
        } else {
          int s = want[at] + want[at + 1] + want[at + 2] + (method == 2 ? want[at + 3] : 0);
          want[at + 3] = static_cast<uint8_t>(std::min(1100 - s, 255));
        }
      }
      REALmemoryBlock mb = h().guarded_block(in);
      if (method == 0) Key100(mb, 2.0, c.offset, c.length);  // 2.0: every byte matches
      if (method == 1) cmy_(mb, 1100, c.offset, c.length, true);
      if (method == 2) cmyk_(mb, 1100, c.offset, c.length, true);
      EXPECT_BYTES_EQ(h().bytes(mb), want) << "method " << method << " size " << c.size
                                           << " offset " << c.offset << " length " << c.length;
      ExpectNoException();
    }
  }
}

TEST_F(PixelsTest, RefusalsChangeNothing) {
  const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8};
  auto all = [&](REALmemoryBlock mb, int64_t offset, int64_t length) {
    Key100(mb, 2.0, offset, length);
    cmy_(mb, 255, offset, length, true);
    cmyk_(mb, 255, offset, length, true);
  };
  // A nil receiver, then a negative offset: raised by each method in turn.
  for (int method = 0; method < 3; ++method) {
    REALmemoryBlock mb = h().guarded_block(in);
    for (REALmemoryBlock target : {static_cast<REALmemoryBlock>(nullptr), mb}) {
      const int64_t offset = target ? -1 : 0;
      if (method == 0) Key100(target, 2.0, offset, 4);
      if (method == 1) cmy_(target, 255, offset, 4, true);
      if (method == 2) cmyk_(target, 255, offset, 4, true);
      if (target == nullptr) {
        ExpectException("NilObjectException", "memoryblock is nil");
      } else {
        ExpectException("UnsupportedOperationException", "offset < 0");
      }
    }
    EXPECT_BYTES_EQ(h().bytes(mb), in) << "method " << method;
  }
  // Nothing to do, silently: a block without data (even with a length), an
  // empty block.
  all(h().dataless_block(8), 0, 8);
  ExpectNoException();
  all(h().block(Bytes{}), 0, 0);
  ExpectNoException();
  // A length of 0 or less means the rest of the block.
  REALmemoryBlock mb = h().guarded_block(in);
  cmy_(mb, 255, 4, -3, true);
  EXPECT_BYTES_EQ(h().bytes(mb), Bytes({1, 2, 3, 4, 5, 6, 7, 255 - 18}));
  ExpectNoException();
}

// A block over foreign memory has no known size: with a length the caller's
// range is trusted, without one there is nothing to process.
TEST_F(PixelsTest, ForeignBlockTrustsTheLength) {
  uint8_t memory[12] = {10, 20, 30, 0, 10, 20, 30, 0, 10, 20, 30, 0};
  REALmemoryBlock mb = h().foreign_block(memory);
  cmy_(mb, 255, 0, 0, true);
  EXPECT_EQ(memory[3], 0);
  cmy_(mb, 255, 0, 6, true);  // two pixels, the second past the range
  EXPECT_EQ(Bytes(memory, memory + 12), Bytes({10, 20, 30, 195, 10, 20, 30, 195, 10, 20, 30, 0}));
  ExpectNoException();
}

}  // namespace
