// Plain references for fill, invert and byte swapping, byte by byte from the
// element rules. The 16/32-bit unit swaps are ReverseElements with width 2/4.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reference/byte_order_reference.h"

namespace jqx_ref {

// Every byte b becomes 255 - b.
inline void InvertBytes(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
}

// First with last, second with second-to-last, ... towards the middle.
inline void ReverseBytes(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n / 2; ++i) {
    const uint8_t t = p[i];
    p[i] = p[n - 1 - i];
    p[n - 1 - i] = t;
  }
}

enum class Method { kFill, kInvert, kReverse, kSwap16, kSwap32 };

// What a method leaves in `block`. The range starts at `offset` (nothing for
// a negative one) and runs `count` bytes, cut at the end of a block whose size
// is known (nothing when it starts at or past that end); a fill with count
// below 1 runs to the end of a block of known size. With an unknown size the
// range is the caller's to keep.
inline void MethodOnBlock(std::vector<uint8_t>& block, bool size_known, Method m, int64_t offset,
                          int64_t count, int64_t value = 0) {
  const __int128 size = static_cast<__int128>(block.size());
  if (offset < 0) return;
  if (m == Method::kFill && count <= 0) {
    if (!size_known) return;
    count = static_cast<int64_t>(std::max<__int128>(0, size - offset));
  }
  if (count <= 0) return;
  __int128 end = static_cast<__int128>(offset) + count;
  if (size_known) {
    if (offset >= size) return;
    end = std::min(end, size);
  }
  uint8_t* p = block.data() + offset;
  const size_t n = static_cast<size_t>(end - offset);
  switch (m) {
    case Method::kFill:
      for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(value & 0xFF);
      break;
    case Method::kInvert:
      InvertBytes(p, n);
      break;
    case Method::kReverse:
      ReverseBytes(p, n);
      break;
    case Method::kSwap16:
      ReverseElements(p, n / 2, 2);
      break;
    case Method::kSwap32:
      ReverseElements(p, n / 4, 4);
      break;
  }
}

}  // namespace jqx_ref
