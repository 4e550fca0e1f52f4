// A kernel against its plain reference, case by case: every processor level,
// every length asked for, every start alignment, both guard sides, random
// contents, on exact-size buffers against inaccessible pages (guarded.h). A
// read past a range faults; a write past it faults or shows in the bytes
// around it, which are compared too. Stops at the first case that differs and
// reports it with EXPECT_BYTES_EQ, naming level, side, alignment and length;
// a fault names the case on stderr before the process dies.
//
//   sweep::InPlace({.lengths = sweep::UpTo(81)}, 1,
//       [](Level l, uint8_t* p, size_t n) { FillSwapKernelsFor(l).invert(p, n); },
//       [](uint8_t* p, size_t n) { jqx_ref::InvertBytes(p, n); });
//
//   sweep::Run({.lengths = sweep::UpTo(145)}, sweep::Apart({sweep::Units(2), sweep::Units(1)}),
//       sweep::NoFill{},
//       [](Level l, uint8_t* const* p, size_t n) { SampleWidthKernelsFor(l).narrow(p[0], p[1], n);
//       },
//       [](sweep::Model& m, size_t n) { jqx_ref::Narrow(m.bytes, m.at[0], m.at[1], n); });
//
// The kernel callable gets the level and calls that level's table; a kernel
// that returns a value is compared with what the reference returns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/guarded.h"

namespace sweep {

using jqx::simd::Level;

// The bytes a range takes for a length.
using Extent = std::function<size_t(size_t)>;
inline Extent Units(size_t width) {
  return [width](size_t n) { return width * n; };
}
inline Extent Fixed(size_t bytes) {
  return [bytes](size_t) { return bytes; };
}

// Every length 0..max, then `more` seeded random lengths in (max, longest].
inline std::vector<size_t> UpTo(size_t max, size_t more = 0, size_t longest = 0,
                                uint32_t seed = 1) {
  std::vector<size_t> out;
  for (size_t n = 0; n <= max; ++n) out.push_back(n);
  std::mt19937 rng(seed);
  for (size_t k = 0; k < more && longest > max; ++k)
    out.push_back(max + 1 + rng() % (longest - max));
  return out;
}

// How the ranges of one call lie: each in a block of its own, or all in one
// block at fixed distances (the overlaps a family defines).
struct Layout {
  std::vector<Extent> extents;
  // Empty: apart. Otherwise range k starts shifts[k] bytes after range 0
  // (before it when negative), all in one block.
  std::vector<ptrdiff_t> shifts;
};
inline Layout Apart(std::vector<Extent> extents) { return {std::move(extents), {}}; }
inline Layout Within(std::vector<Extent> extents, std::vector<ptrdiff_t> shifts) {
  return {std::move(extents), std::move(shifts)};
}

// The reference's copy of the blocks, one after the other in one vector, and
// where each range starts in it.
struct Model {
  Bytes bytes;
  std::vector<size_t> at;
  uint8_t* operator[](size_t k) { return bytes.data() + at[k]; }
};

// Leaves the random contents as they are.
struct NoFill {
  void operator()(Model&, size_t, size_t, std::mt19937&) const {}
};

struct Options {
  std::vector<Level> levels = Levels();
  std::vector<size_t> lengths;
  // Start alignments 0..alignments-1 of the first range. The first range of
  // every other block takes an alignment derived from it (each still meets
  // every value over the 64), unless second_alignments is above 0: then the
  // second block takes each of 0..second_alignments-1 with each of the first's.
  size_t alignments = 64;
  size_t second_alignments = 0;
  // Contents per length: fill(model, n, variant, rng) for variant 0..variants-1.
  size_t variants = 1;
  uint32_t seed = 1;
};

namespace detail {

// The case being run, for the fault note.
struct Case {
  int level = 0;
  Flush side = Flush::kEnd;
  size_t align = 0, align2 = 0, length = 0, variant = 0, blocks = 1;
};
inline Case gCase;

inline void Append(char*& out, const char* s) {
  while (*s) *out++ = *s++;
}
inline void Append(char*& out, size_t v) {
  char digits[24];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (k > 0) *out++ = digits[--k];
}

// Runs inside the fault handler: no allocation, no stdio.
inline void NoteFault() {
  char line[200];
  char* out = line;
  const Case& c = gCase;
  Append(out, "kernel sweep: fault at level ");
  Append(out, jqx::simd::LevelName(static_cast<Level>(c.level)));
  Append(out, c.side == Flush::kEnd ? ", end at a guard page" : ", start at a guard page");
  Append(out, ", alignment ");
  Append(out, c.align);
  if (c.blocks > 1) {
    Append(out, "/");
    Append(out, c.align2);
  }
  Append(out, ", length ");
  Append(out, c.length);
  Append(out, ", variant ");
  Append(out, c.variant);
  Append(out, "\n");
  guarded_os::WriteError(line, static_cast<size_t>(out - line));
}

struct FaultNote {
  FaultNote() { guarded_os::OnAccessFault(NoteFault); }
  ~FaultNote() { guarded_os::OnAccessFault(nullptr); }
};

// Block b's alignment when derived from the first block's: fixed shuffles of
// 0..63, so each block meets every alignment and the distances between the
// blocks' alignments spread over most values.
inline size_t Derived(size_t block, size_t a) {
  static const auto table = [] {
    std::vector<std::vector<uint8_t>> t(8, std::vector<uint8_t>(64));
    uint32_t x = 12345;
    for (auto& row : t) {
      for (int i = 0; i < 64; ++i) row[i] = static_cast<uint8_t>(i);
      for (int i = 63; i > 0; --i) {
        x = x * 1103515245u + 12345u;
        std::swap(row[i], row[(x >> 16) % static_cast<uint32_t>(i + 1)]);
      }
    }
    return t;
  }();
  return block == 0 ? a : table[block % 8][a % 64];
}

// Pages shared by every sweep of this thread, grown when a sweep needs more,
// each slot filled with random bytes that the bytes around a case are
// compared with.
struct Pages {
  std::unique_ptr<GuardedPages> pages;
  std::vector<Bytes> pristine;
};
inline GuardedPages& SharedPages(size_t slots, size_t bytes, std::vector<Bytes>*& pristine) {
  static thread_local Pages shared;
  if (!shared.pages || shared.pages->slots() < slots || shared.pages->slot_size() < bytes) {
    const size_t s = shared.pages ? std::max(slots, shared.pages->slots()) : slots;
    const size_t b = shared.pages ? std::max(bytes, shared.pages->slot_size()) : bytes;
    shared.pages.reset();
    shared.pages = std::make_unique<GuardedPages>(s, b);
    shared.pristine.clear();
    for (size_t k = 0; k < s; ++k) {
      shared.pristine.push_back(Random(shared.pages->slot_size(), static_cast<uint32_t>(77 + k)));
      std::memcpy(shared.pages->begin(k), shared.pristine.back().data(), shared.pages->slot_size());
    }
  }
  pristine = &shared.pristine;
  return *shared.pages;
}

// Bytes compared on each side of a block for stray writes. Past them, the
// other guard side catches what this one cannot: a block that ends at a
// guard has its start within 63 bytes of the other side's guard.
constexpr size_t kAround = 64;

// One length's blocks: where each range lies in its block, each block's size.
struct Geometry {
  std::vector<size_t> block_of, offset, bytes;  // per range
  std::vector<size_t> size, anchor, model_at;   // per block
  size_t largest = 0;

  Geometry(const Layout& layout, size_t n) {
    const size_t ranges = layout.extents.size();
    for (const Extent& e : layout.extents) bytes.push_back(e(n));
    if (layout.shifts.empty()) {
      for (size_t k = 0; k < ranges; ++k) {
        block_of.push_back(k);
        offset.push_back(0);
        size.push_back(bytes[k]);
        anchor.push_back(0);
      }
    } else {
      const ptrdiff_t low = *std::min_element(layout.shifts.begin(), layout.shifts.end());
      size_t high = 0;
      for (size_t k = 0; k < ranges; ++k) {
        block_of.push_back(0);
        offset.push_back(static_cast<size_t>(layout.shifts[k] - low));
        high = std::max(high, offset[k] + bytes[k]);
      }
      size.push_back(high);
      anchor.push_back(offset[0]);
    }
    size_t at = 0;
    for (size_t s : size) {
      model_at.push_back(at);
      at += s;
      largest = std::max(largest, s);
    }
  }
};

inline std::string Describe(const Case& c, const Options& o) {
  std::ostringstream s;
  s << "level " << jqx::simd::LevelName(static_cast<Level>(c.level)) << ", "
    << (c.side == Flush::kEnd ? "end at a guard page" : "start at a guard page") << ", alignment "
    << c.align;
  if (c.blocks > 1) s << "/" << c.align2;
  s << ", length " << c.length;
  if (o.variants > 1) s << ", variant " << c.variant;
  return s.str();
}

}  // namespace detail

// Runs every case; true when all agree. fill(model, n, variant, rng) may
// change the random contents before both run; kernel(level, ranges, n) runs
// on the guarded copy, reference(model, n) on the model; a kernel that
// returns a value must return what the reference returns.
template <class Fill, class Kernel, class Reference>
bool Run(const Options& o, const Layout& layout, Fill fill, Kernel kernel, Reference reference) {
  using R = decltype(kernel(Level{}, static_cast<uint8_t* const*>(nullptr), size_t{0}));
  detail::FaultNote note;
  const size_t ranges = layout.extents.size();
  const size_t blocks = layout.shifts.empty() ? ranges : 1;
  size_t largest = 0;
  for (size_t n : o.lengths) largest = std::max(largest, detail::Geometry(layout, n).largest);
  std::vector<Bytes>* pristine = nullptr;
  GuardedPages& pages = detail::SharedPages(blocks, largest + 64 + detail::kAround, pristine);
  std::mt19937 rng(o.seed);
  std::vector<uint8_t*> at(ranges), block_at(blocks);
  const size_t seconds = o.second_alignments > 0 ? o.second_alignments : 1;

  for (Level level : o.levels) {
    for (size_t n : o.lengths) {
      const detail::Geometry g(layout, n);
      for (size_t variant = 0; variant < o.variants; ++variant) {
        Model model;
        // Storage even for no bytes, so that no reference sees a null pointer.
        model.bytes.reserve(g.model_at.back() + g.size.back() + 1);
        model.bytes.resize(g.model_at.back() + g.size.back());
        for (auto& b : model.bytes) b = static_cast<uint8_t>(rng());
        for (size_t k = 0; k < ranges; ++k) {
          model.at.push_back(g.model_at[g.block_of[k]] + g.offset[k]);
        }
        fill(model, n, variant, rng);
        const Bytes start = model.bytes;
        std::conditional_t<std::is_void_v<R>, int, R> want{};
        if constexpr (std::is_void_v<R>) {
          reference(model, n);
        } else {
          want = reference(model, n);
        }

        for (Flush side : {Flush::kEnd, Flush::kStart}) {
          for (size_t a = 0; a < o.alignments; ++a) {
            for (size_t a2 = 0; a2 < seconds; ++a2) {
              detail::Case& c = detail::gCase;
              c = {level, side, a, blocks > 1 ? detail::Derived(1, a) : 0, n, variant, blocks};
              if (o.second_alignments > 0) c.align2 = a2;
              for (size_t b = 0; b < blocks; ++b) {
                const size_t align = b == 0 ? a : b == 1 ? c.align2 : detail::Derived(b, a);
                uint8_t* p = pages.Place(b, g.size[b], side, align, g.anchor[b]);
                block_at[b] = p;
                // The bytes around the block as they were, then the block.
                uint8_t* from = std::max(pages.begin(b), p - detail::kAround);
                uint8_t* to = std::min(pages.end(b), p + g.size[b] + detail::kAround);
                const size_t skip = static_cast<size_t>(from - pages.begin(b));
                std::memcpy(from, (*pristine)[b].data() + skip, static_cast<size_t>(to - from));
                if (g.size[b] > 0) std::memcpy(p, start.data() + g.model_at[b], g.size[b]);
              }
              for (size_t k = 0; k < ranges; ++k) at[k] = block_at[g.block_of[k]] + g.offset[k];

              bool same = true;
              if constexpr (std::is_void_v<R>) {
                kernel(level, at.data(), n);
              } else {
                const R got = kernel(level, at.data(), n);
                if (!(got == want)) {
                  same = false;
                  std::string held;
                  for (size_t b = 0; b < blocks; ++b) {
                    held +=
                        "\n  block " + std::to_string(b) + ": " +
                        HexBytes(std::span<const uint8_t>(start.data() + g.model_at[b], g.size[b]));
                  }
                  EXPECT_EQ(got, want) << detail::Describe(c, o) << held;
                }
              }
              for (size_t b = 0; b < blocks && same; ++b) {
                const std::span<const uint8_t> got(block_at[b], g.size[b]);
                const std::span<const uint8_t> expected(model.bytes.data() + g.model_at[b],
                                                        g.size[b]);
                if (!std::equal(got.begin(), got.end(), expected.begin())) {
                  same = false;
                  EXPECT_BYTES_EQ(got, expected) << detail::Describe(c, o) << ": block " << b;
                }
                uint8_t* from = std::max(pages.begin(b), block_at[b] - detail::kAround);
                uint8_t* to = std::min(pages.end(b), block_at[b] + g.size[b] + detail::kAround);
                const uint8_t* was = (*pristine)[b].data() + (from - pages.begin(b));
                const size_t before = static_cast<size_t>(block_at[b] - from);
                const size_t after = static_cast<size_t>(to - block_at[b]) - g.size[b];
                if (same && std::memcmp(from, was, before) != 0) {
                  same = false;
                  EXPECT_BYTES_EQ(std::span<const uint8_t>(from, before),
                                  std::span<const uint8_t>(was, before))
                      << detail::Describe(c, o) << ": the " << before << " bytes before block " << b
                      << " changed";
                }
                if (same &&
                    std::memcmp(block_at[b] + g.size[b], was + before + g.size[b], after) != 0) {
                  same = false;
                  EXPECT_BYTES_EQ(std::span<const uint8_t>(block_at[b] + g.size[b], after),
                                  std::span<const uint8_t>(was + before + g.size[b], after))
                      << detail::Describe(c, o) << ": the " << after << " bytes after block " << b
                      << " changed";
                }
              }
              if (!same) return false;
            }
          }
        }
      }
    }
  }
  return true;
}

// One range of `width`-byte units, rewritten in place: kernel(level, p, n)
// against reference(p, n).
template <class Kernel, class Reference, class Fill = NoFill>
bool InPlace(const Options& o, size_t width, Kernel kernel, Reference reference,
             Fill fill = Fill{}) {
  return Run(
      o, Apart({Units(width)}), fill,
      [&](Level l, uint8_t* const* p, size_t n) { return kernel(l, p[0], n); },
      [&](Model& m, size_t n) { return reference(m[0], n); });
}

}  // namespace sweep
