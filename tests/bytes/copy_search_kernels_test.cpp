// The scan and search kernels against the byte-by-byte rules, at every
// processor level, length and start alignment, on buffers that end (or
// begin) at an inaccessible page so that a load outside the range faults.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extensions/bytes/copy_search_internal.h"
#include "plugin/cpu.h"
#include "reference/copy_search_reference.h"
#include "support/cpu_levels.h"

namespace {

namespace bi = jqx::bytes_internal;
using jqx::cpu::Level;

static_assert(bi::kNotFound == jqx_ref::kNone);

// Pages with an inaccessible page on each side. Bytes placed with At() end
// flush against the upper guard; with AtStart() they begin at the lower one.
class Guarded {
 public:
  explicit Guarded(size_t capacity) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    span_ = (capacity + page_ - 1) / page_ * page_;
    base_ = static_cast<uint8_t*>(
        mmap(nullptr, span_ + 2 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + page_, span_, PROT_READ | PROT_WRITE);
  }
  ~Guarded() { munmap(base_, span_ + 2 * page_); }
  uint8_t* At(const std::vector<uint8_t>& bytes) {
    uint8_t* p = base_ + page_ + span_ - bytes.size();
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }
  uint8_t* AtStart(const std::vector<uint8_t>& bytes) {
    uint8_t* p = base_ + page_;
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    return p;
  }

 private:
  size_t page_ = 0, span_ = 0;
  uint8_t* base_ = nullptr;
};

// Past two unrolled AVX2 steps of the single-byte scans (2 x 256 bytes),
// the alignment head and a tail; the set search steps by 64.
constexpr size_t kMaxLen = 2 * 256 + 32 + 17;
constexpr size_t kMaxSetLen = 2 * 64 + 32 + 17;

std::mt19937& Rng() {
  static std::mt19937 rng(20240601);
  return rng;
}

// Random bytes of length n that avoid `avoid` (by flipping its low bit).
std::vector<uint8_t> RandomAvoiding(size_t n, uint8_t avoid) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    b = static_cast<uint8_t>(Rng()());
    if (b == avoid) b ^= 1;
  }
  return v;
}

// Where a hit is planted for length n: nowhere, at both ends, and a few
// random places.
std::vector<size_t> HitPositions(size_t n) {
  std::vector<size_t> at{jqx_ref::kNone};
  if (n == 0) return at;
  at.push_back(0);
  at.push_back(n - 1);
  for (int k = 0; k < 3; ++k) at.push_back(Rng()() % n);
  return at;
}

// Runs check(p, n, hit) for every level, length 0..max_len and start
// alignment 0..63, with p on a guarded page (upper guard for most
// alignments, lower guard for alignment 0 of the page).
template <class Make, class Check>
void SweepScan(Make make, Check check, size_t max_len = kMaxLen) {
  Guarded mem(max_len + 64);
  for (Level level : Levels()) {
    CapLevel cap(level);
    for (size_t n = 0; n <= max_len; ++n) {
      for (size_t hit : HitPositions(n)) {
        std::vector<uint8_t> bytes = make(n, hit);
        for (size_t align = 0; align < 64; ++align) {
          // Upper guard: the range ends at the page end, starts `align` later.
          std::vector<uint8_t> shifted(align, 0xEE);
          shifted.insert(shifted.end(), bytes.begin(), bytes.end());
          const uint8_t* p = mem.At(shifted) + align;
          if (!check(p, n)) {
            ADD_FAILURE() << "level " << level << " length " << n << " hit " << long(hit)
                          << " align " << align;
            return;
          }
        }
        const uint8_t* p = mem.AtStart(bytes);
        if (!check(p, n)) {
          ADD_FAILURE() << "level " << level << " length " << n << " hit " << long(hit)
                        << " at page start";
          return;
        }
      }
    }
  }
}

TEST(CopySearchKernels, FindByteMatchesTheByteRule) {
  uint8_t v = 0;
  SweepScan(
      [&](size_t n, size_t hit) {
        v = static_cast<uint8_t>(v + 37);  // every value over the sweep
        std::vector<uint8_t> b = RandomAvoiding(n, v);
        if (hit != jqx_ref::kNone) {
          b[hit] = v;
          // A second hit after the first must not win.
          if (hit + 1 < n) b[n - 1] = v;
        }
        return b;
      },
      [&](const uint8_t* p, size_t n) {
        return bi::FindByte(p, n, v) == jqx_ref::FindByte(p, n, v);
      });
}

TEST(CopySearchKernels, FindNotByteMatchesTheByteRule) {
  uint8_t v = 0;
  SweepScan(
      [&](size_t n, size_t hit) {
        v = static_cast<uint8_t>(v + 37);
        std::vector<uint8_t> b(n, v);
        if (hit != jqx_ref::kNone) {
          // Differ in one bit only, or anyhow.
          b[hit] = static_cast<uint8_t>(v ^ (hit % 2 ? 0x80 : (1u << (hit % 8))));
          if (hit + 1 < n) b[n - 1] = static_cast<uint8_t>(v + 1);
        }
        return b;
      },
      [&](const uint8_t* p, size_t n) {
        return bi::FindNotByte(p, n, v) == jqx_ref::FindNotByte(p, n, v);
      });
}

TEST(CopySearchKernels, AllZeroMatchesTheByteRule) {
  SweepScan(
      [](size_t n, size_t hit) {
        std::vector<uint8_t> b(n, 0);
        if (hit != jqx_ref::kNone) b[hit] = static_cast<uint8_t>(1u << (hit % 8));
        return b;
      },
      [](const uint8_t* p, size_t n) { return bi::AllZero(p, n) == jqx_ref::AllZero(p, n); });
}

TEST(CopySearchKernels, EqualFindsEveryDifference) {
  // The second range holds the pattern, flush against its own guard page; the
  // first holds it too, but for one bit at the planted position.
  const auto pattern = [](size_t i) { return static_cast<uint8_t>(i * 131 + 7); };
  Guarded other(kMaxLen + 64);
  SweepScan(
      [&](size_t n, size_t hit) {
        std::vector<uint8_t> b(n);
        for (size_t i = 0; i < n; ++i) b[i] = pattern(i);
        if (hit != jqx_ref::kNone) b[hit] ^= static_cast<uint8_t>(1u << (hit % 8));
        return b;
      },
      [&](const uint8_t* p, size_t n) {
        std::vector<uint8_t> want(n);
        for (size_t i = 0; i < n; ++i) want[i] = pattern(i);
        const uint8_t* q = other.At(want);
        const bool same = std::memcmp(p, q, n) == 0;
        return bi::Equal(p, q, n) == same && bi::Equal(q, p, n) == same;
      });
}

TEST(CopySearchKernels, FindInSetMatchesTheNestedLoop) {
  std::vector<uint8_t> values;
  bi::ByteSet set;
  size_t round = 0;
  SweepScan(
      [&](size_t n, size_t hit) {
        // Set sizes 1 (the byte search), a few, many, and every value.
        static const size_t kSizes[] = {1, 2, 3, 7, 16, 100, 255, 256};
        const size_t count = kSizes[round++ % std::size(kSizes)];
        std::vector<uint8_t> all(256);
        for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
        std::shuffle(all.begin(), all.end(), Rng());
        values.assign(all.begin(), all.begin() + count);
        set = bi::ByteSet{};
        for (uint8_t x : values) set.Add(x);
        std::vector<uint8_t> others(all.begin() + count, all.end());
        std::vector<uint8_t> b(n);
        for (auto& x : b) {
          x = others.empty() ? values[0] : others[Rng()() % others.size()];
        }
        if (hit != jqx_ref::kNone) b[hit] = values[Rng()() % count];
        return b;
      },
      [&](const uint8_t* p, size_t n) {
        return bi::FindInSet(p, n, set) == jqx_ref::FindAnyOf(p, n, values.data(), values.size());
      },
      kMaxSetLen);
}

// ---------------------------------------------------------------- search

std::vector<Level> SearchLevels() {
  std::vector<Level> out;
  for (Level l : {jqx::cpu::kScalar, jqx::cpu::kSSE2, jqx::cpu::kAVX2}) {
    if (l <= jqx::cpu::detected()) out.push_back(l);
  }
  return out;
}

std::vector<uint8_t> Text(size_t n, int alphabet, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> t(n);
  for (auto& b : t) b = static_cast<uint8_t>('a' + rng() % alphabet);
  return t;
}

std::string Show(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && i < 80; ++i) s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '.';
  return s;
}

// Search, with the default allowance and with none (two-way at the first
// failed candidate), and the two-way matcher alone, against the naive rule.
::testing::AssertionResult SearchAgrees(const uint8_t* hay, size_t n, const uint8_t* pat,
                                        size_t m) {
  const size_t want = jqx_ref::Search(hay, n, pat, m);
  const size_t got[] = {bi::Search(hay, n, pat, m), bi::SearchWithSlack(hay, n, pat, m, 0),
                        bi::SearchWithSlack(hay, n, pat, m, 40), bi::TwoWaySearch(hay, n, pat, m)};
  const char* names[] = {"Search", "no allowance", "small allowance", "two-way"};
  for (int k = 0; k < 4; ++k) {
    if (got[k] != want) {
      return ::testing::AssertionFailure()
             << names[k] << " gives " << long(got[k]) << ", want " << long(want) << "; pattern \""
             << Show(pat, m) << "\" (" << m << ") in \"" << Show(hay, n) << "\" (" << n << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Every pattern length 1..70 taken at every offset of texts over alphabets
// of 2 and 3 letters and of all bytes, found as they are and with their last
// byte changed (which moves the first match or removes it).
TEST(CopySearchKernels, SearchFindsTheFirstMatchForEveryPatternAndOffset) {
  struct Kind {
    int alphabet;
    size_t n;
  };
  for (Level level : SearchLevels()) {
    CapLevel cap(level);
    for (Kind kind : {Kind{2, 200}, Kind{3, 200}, Kind{256, 160}}) {
      const std::vector<uint8_t> text = Text(kind.n, kind.alphabet, 7 + kind.alphabet);
      for (size_t m = 1; m <= 70; ++m) {
        for (size_t at = 0; at + m <= text.size(); ++at) {
          std::vector<uint8_t> pat(text.begin() + at, text.begin() + at + m);
          ASSERT_TRUE(SearchAgrees(text.data(), text.size(), pat.data(), m)) << "level " << level;
          pat.back() = static_cast<uint8_t>(pat.back() + 1);
          ASSERT_TRUE(SearchAgrees(text.data(), text.size(), pat.data(), m)) << "level " << level;
        }
      }
    }
  }
}

// Runs of one byte and periodic texts: the cases where candidates pass the
// filter and then fail late, where the allowance runs out and two-way takes
// over part-way, and where a periodic pattern shifts by its period.
TEST(CopySearchKernels, SearchOnRepetitiveTexts) {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  auto repeat = [](const std::string& unit, size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    s.resize(n);
    return s;
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t m : {2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200}) {
    const std::string run(m - 1, 'a');
    for (size_t n : {m, m + 1, 2 * m + 5, size_t{700}}) {
      const std::string as(n, 'a');
      cases.push_back({as, run + "b"});                                   // a...ab
      cases.push_back({as, std::string(m, 'a')});                         // a...a
      cases.push_back({as + "b", run + "b"});                             // at the very end
      cases.push_back({as, "b" + run});                                   // ba...a
      if (m >= 3) cases.push_back({as, std::string(m - 2, 'a') + "ba"});  // a...aba
      cases.push_back({repeat(run + "b", n), std::string(m, 'a')});       // late failures
      cases.push_back({repeat("ab", n), repeat("ab", m - 1) + "b"});
      cases.push_back({repeat("aab", n) + repeat("aab", m), repeat("aab", m)});
      cases.push_back({repeat("abaababaab", n), repeat("abaababaab", m)});  // Fibonacci-like
    }
  }
  for (Level level : SearchLevels()) {
    CapLevel cap(level);
    for (const auto& [text, pat] : cases) {
      const auto t = bytes(text);
      const auto p = bytes(pat);
      // Several starts, so the windows and tails move over the text.
      for (size_t from : {0, 1, 2, 3, 7, 13, 31, 64}) {
        if (from > t.size()) break;
        ASSERT_TRUE(SearchAgrees(t.data() + from, t.size() - from, p.data(), p.size()))
            << "level " << level << " from " << from;
      }
    }
  }
}

// Text lengths 0..80 at start alignments 0..63, the text ending at a guard
// page, a pattern planted at both ends, elsewhere or nowhere: no load
// outside the text, the first match found.
TEST(CopySearchKernels, SearchStaysInsideTheTextAtEveryLengthAndAlignment) {
  Guarded mem(80 + 64);
  for (Level level : SearchLevels()) {
    CapLevel cap(level);
    for (size_t n = 0; n <= 80; ++n) {
      for (size_t m : {1, 2, 3, 5, 8, 16, 17, 33}) {
        if (m > n + 1) continue;
        const std::vector<uint8_t> pat = Text(m, 3, static_cast<uint32_t>(m));
        std::vector<size_t> places{n};  // n: not planted
        if (m <= n) places.insert(places.end(), {0, n - m, (n - m) / 2, (n - m) / 3});
        for (size_t at : places) {
          std::vector<uint8_t> text = Text(n, 4, static_cast<uint32_t>(n * 131 + at));
          if (at + m <= n) std::copy(pat.begin(), pat.end(), text.begin() + at);
          for (size_t align = 0; align < 64; ++align) {
            std::vector<uint8_t> shifted(align, 'x');
            shifted.insert(shifted.end(), text.begin(), text.end());
            const uint8_t* hay = mem.At(shifted) + align;
            ASSERT_TRUE(SearchAgrees(hay, n, pat.data(), m))
                << "level " << level << " align " << align;
          }
          ASSERT_TRUE(SearchAgrees(mem.AtStart(text), n, pat.data(), m)) << "level " << level;
        }
      }
    }
  }
}

TEST(CopySearchKernels, SearchOnRandomCases) {
  std::mt19937 rng(99);
  for (Level level : SearchLevels()) {
    CapLevel cap(level);
    for (int round = 0; round < 3000; ++round) {
      const int alphabet = 1 + static_cast<int>(rng() % 4);
      const size_t n = rng() % 2000;
      const size_t m = 1 + rng() % 90;
      std::vector<uint8_t> text = Text(n, alphabet, rng());
      std::vector<uint8_t> pat = Text(m, alphabet, rng());
      if (n >= m && rng() % 2) {
        const size_t at = rng() % (n - m + 1);
        std::copy(pat.begin(), pat.end(), text.begin() + at);
      }
      ASSERT_TRUE(SearchAgrees(text.data(), n, pat.data(), m)) << "level " << level;
    }
  }
}

}  // namespace
