// Kernels behind the element-wise minimum and maximum methods. No host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::minmax_internal {

// Writes, for k ascending below count = bytes / the element width, the
// smaller (or the larger) of element k of a and of b to element k of dst
// (the bytes of a last partial element are not touched). Elements are
// little-endian, at any alignment; dst may overlap a or b, and the result is
// always that of the ascending loop. Bytes rather than elements: the caller
// need not keep the width for after its calls into the host. Returns true,
// the method's own result, so that the method ends in the kernel.
using MinMaxFn = bool (*)(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t bytes);

struct MinMaxKernels {
  // By element width (1, 2, 4, 8 bytes as 0 .. 3), signedness, and max.
  MinMaxFn run[4][2][2];

  // Elements of `width` bytes (1, 2, 4 or 8; any other width does nothing),
  // signed or unsigned.
  void MinMax(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t count, unsigned width,
              bool is_signed, bool is_max) const {
    const int w = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : width == 8 ? 3 : -1;
    if (w >= 0) run[w][is_signed][is_max](dst, a, b, count * width);
  }
};

// The table of a level this processor runs.
const MinMaxKernels& MinMaxKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<MinMaxKernels> gMinMaxes;
inline const MinMaxKernels& MinMaxes() { return *gMinMaxes; }

// The element at byte offset o, read from both sources before it is stored.
template <class T, bool kMax>
inline void MinMaxElement(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t o) {
  T x, y;
  std::memcpy(&x, a + o, sizeof(T));
  std::memcpy(&y, b + o, sizeof(T));
  const T r = kMax ? (x > y ? x : y) : (x < y ? x : y);
  std::memcpy(d + o, &r, sizeof(T));
}

// Elements [i, count) one at a time: the portable form and the vector forms'
// heads and tails.
template <class T, bool kMax>
inline void MinMaxElements(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t i, size_t count) {
  for (; i < count; ++i) {
    MinMaxElement<T, kMax>(d, a, b, i * sizeof(T));
    JQX_KEEP_SCALAR(i);
  }
}

// The vector loops read a step of both sources before writing it. A write
// can then only change what a later step reads if the destination starts
// inside a source range, after its start.
inline bool MayReadAhead(const uint8_t* d, const uint8_t* s, size_t bytes) {
  const auto dv = reinterpret_cast<uintptr_t>(d), sv = reinterpret_cast<uintptr_t>(s);
  return dv <= sv || dv - sv >= bytes;
}

// The table whose entries are Entry<T, kMax>::Run for each element type.
template <template <class, bool> class Entry>
constexpr MinMaxKernels MakeMinMaxKernels() {
  return {.run = {{{&Entry<uint8_t, false>::Run, &Entry<uint8_t, true>::Run},
                   {&Entry<int8_t, false>::Run, &Entry<int8_t, true>::Run}},
                  {{&Entry<uint16_t, false>::Run, &Entry<uint16_t, true>::Run},
                   {&Entry<int16_t, false>::Run, &Entry<int16_t, true>::Run}},
                  {{&Entry<uint32_t, false>::Run, &Entry<uint32_t, true>::Run},
                   {&Entry<int32_t, false>::Run, &Entry<int32_t, true>::Run}},
                  {{&Entry<uint64_t, false>::Run, &Entry<uint64_t, true>::Run},
                   {&Entry<int64_t, false>::Run, &Entry<int64_t, true>::Run}}}};
}

// The vector tables this architecture has (the entry files'), or nullptr.
const MinMaxKernels* MinMaxVectorKernels(simd::Level level);

}  // namespace jqx::minmax_internal
