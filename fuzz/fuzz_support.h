// Pieces the fuzz targets share: a failed invariant aborts with its reason
// (libFuzzer keeps the input), one emulated host per process whose failure
// reports count as failed invariants, the readers of argument values, and
// exact-size guarded copies of the ranges a kernel gets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/guarded.h"

namespace jqxfuzz {

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
  }
}

inline host::Instance& Host() {
  static std::unique_ptr<host::Instance> h = [] {
    host::set_failure_reporter([](const std::string& m) { Check(false, m.c_str()); });
    return host::Instance::load({});
  }();
  return *h;
}

// The input read a byte at a time, zeros once it runs out.
struct ByteReader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
};

// The next (up to) 8 input bytes as a signed integer.
inline int64_t Take64(const uint8_t*& p, size_t& left) {
  int64_t v = 0;
  const size_t k = left < 8 ? left : 8;
  std::memcpy(&v, p, k);
  p += k;
  left -= k;
  return v;
}

// Mostly small values near the block's ends, sometimes anything.
inline int64_t Around(int64_t raw, int64_t size) {
  if ((raw & 3) == 0) return raw >> 2;
  return (raw >> 2) % (size + 9) - 4;
}

// The ranges of an arena that a kernel call reads or writes, copied to
// exact-size guarded memory: ranges that share bytes form one block (their
// distances kept), every block gets a slot of its own with one end flush
// against an inaccessible page (or, given an alignment 0..63, its start there
// and the end as near the guard as that allows). A kernel that reads or writes
// past its ranges faults, and writes just outside a block show in the bytes
// around it. The arena's other bytes are not copied.
//   GuardedRanges g(arena, {{s, n}, {d, n}}, Flush::kEnd);
//   Kernel(g[0], g[1], n);
//   Check(g.Result(arena) == expected && g.AroundUntouched(), "...");
class GuardedRanges {
 public:
  struct Range {
    size_t offset, size;
  };
  static constexpr size_t kExact = 64;
  static constexpr size_t kMaxRanges = 4;

  GuardedRanges(const std::vector<uint8_t>& arena, std::initializer_list<Range> ranges, Flush side,
                size_t align = kExact) {
    Check(ranges.size() <= kMaxRanges, "too many ranges");
    // Blocks: ranges sorted by start, merged while they share bytes.
    size_t order[kMaxRanges];
    for (const Range& r : ranges) {
      size_t j = count_;
      ranges_[count_] = r;
      for (; j > 0 && ranges_[order[j - 1]].offset > r.offset; --j) order[j] = order[j - 1];
      order[j] = count_++;
    }
    for (size_t i = 0; i < count_; ++i) {
      const Range& r = ranges_[order[i]];
      Range* last = blocks_ > 0 ? &block_[blocks_ - 1] : nullptr;
      if (last != nullptr && r.size > 0 && last->size > 0 && r.offset < last->offset + last->size) {
        last->size = std::max(last->size, r.offset + r.size - last->offset);
      } else {
        block_[blocks_++] = r;
      }
      block_of_[order[i]] = blocks_ - 1;
    }
    size_t largest = 0;
    for (size_t b = 0; b < blocks_; ++b) largest = std::max(largest, block_[b].size);
    GuardedPages& pages = Pages(blocks_, largest + 64 + 2 * kAround);
    for (size_t b = 0; b < blocks_; ++b) {
      const Range& r = block_[b];
      uint8_t* p = align < kExact        ? pages.Place(b, r.size, side, align)
                   : side == Flush::kEnd ? pages.AtEnd(b, r.size)
                                         : pages.AtStart(b);
      at_[b] = p;
      lo_[b] = std::max(pages.begin(b), p - kAround);
      hi_[b] = std::min(pages.end(b), p + r.size + kAround);
      std::memset(lo_[b], kCanary, static_cast<size_t>(hi_[b] - lo_[b]));
      if (r.size > 0) std::memcpy(p, arena.data() + r.offset, r.size);
    }
  }

  // Range k's guarded copy.
  uint8_t* operator[](size_t k) const {
    const size_t b = block_of_[k];
    return at_[b] + (ranges_[k].offset - block_[b].offset);
  }

  // The arena with the blocks' bytes as the kernel left them.
  std::vector<uint8_t> Result(std::vector<uint8_t> arena) const {
    for (size_t b = 0; b < blocks_; ++b) {
      if (block_[b].size > 0) std::memcpy(arena.data() + block_[b].offset, at_[b], block_[b].size);
    }
    return arena;
  }

  // No byte just outside a block changed.
  bool AroundUntouched() const {
    for (size_t b = 0; b < blocks_; ++b) {
      for (const uint8_t* q = lo_[b]; q < hi_[b]; ++q) {
        if ((q < at_[b] || q >= at_[b] + block_[b].size) && *q != kCanary) return false;
      }
    }
    return true;
  }

 private:
  static constexpr size_t kAround = 64;
  static constexpr uint8_t kCanary = 0xA5;

  // One mapping per process, grown when an input needs more.
  static GuardedPages& Pages(size_t slots, size_t bytes) {
    static std::unique_ptr<GuardedPages> pages;
    if (!pages || pages->slots() < slots || pages->slot_size() < bytes) {
      const size_t s = pages ? std::max(slots, pages->slots()) : slots;
      const size_t n = pages ? std::max(bytes, pages->slot_size()) : bytes;
      pages.reset();
      pages = std::make_unique<GuardedPages>(s, n);
    }
    return *pages;
  }

  size_t count_ = 0, blocks_ = 0;
  Range ranges_[kMaxRanges] = {}, block_[kMaxRanges] = {};
  size_t block_of_[kMaxRanges] = {};
  uint8_t* at_[kMaxRanges] = {};
  uint8_t* lo_[kMaxRanges] = {};
  uint8_t* hi_[kMaxRanges] = {};
};

}  // namespace jqxfuzz
