// Copies that write around the caches, for ranges larger than the largest
// cache, where the destination would not stay cached anyway: a streaming
// store saves reading each destination line before it is overwritten. Both
// directions of overlap are handled. And the copies and fills below that,
// through the caches, with the level's own vectors where the C library's
// memmove and memset lose to them. No host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/dispatch.h"
#include "simd/level.h"
#include "simd/target.h"

namespace jqx::copy_around_internal {

struct CopyAroundKernels {
  // Moves n bytes from s to d as memmove does (the ranges may overlap), with
  // streaming stores for the destination's aligned middle.
  void (*move)(uint8_t* d, const uint8_t* s, size_t n);
  // Destination bytes from which move() pays off, SIZE_MAX for never.
  size_t from;
  // memmove and memset with the level's own vectors, through the caches.
  void (*move_cached)(uint8_t* d, const uint8_t* s, size_t n);
  void (*fill_cached)(uint8_t* d, uint8_t b, size_t n);
  // memset with streaming stores for the aligned middle; FillBytes gives it
  // the head of fills of at least fill_from bytes (SIZE_MAX: never) and
  // writes their last fill_from / 2 bytes through the caches.
  void (*fill)(uint8_t* d, uint8_t b, size_t n);
  size_t fill_from;
  // From kNeverOwnBelow bytes up to below these, those two beat memmove and
  // memset (0: never).
  size_t copy_cached_below;
  size_t fill_cached_below;
};

// The table of a level this processor runs (the portable one only ever
// memmoves).
const CopyAroundKernels& CopyAroundKernelsFor(simd::Level level);
// The table of simd::Chosen(), settled while the library loads.
extern JQX_LOCAL const simd::ChosenTable<CopyAroundKernels> gCopiesAround;
inline const CopyAroundKernels& CopiesAround() { return *gCopiesAround; }

// No table's threshold is below this: shorter copies and fills go straight to
// memmove and memset without asking for the table.
inline constexpr size_t kNeverOwnBelow = 2048;

// memmove, around the caches when n is larger than the largest cache, with
// the level's own vectors where they beat it.
inline void MoveBytes(void* d, const void* s, size_t n) {
  if (n >= kNeverOwnBelow) {
    const CopyAroundKernels& k = CopiesAround();
    auto* to = static_cast<uint8_t*>(d);
    const auto* from = static_cast<const uint8_t*>(s);
    if (n >= k.from) return k.move(to, from, n);
    if (n < k.copy_cached_below) return k.move_cached(to, from, n);
  }
  std::memmove(d, s, n);
}

// memset, with the level's own vectors where they beat it. Past the largest
// cache only the end of a fill can stay cached, as memset leaves it: the head
// is streamed past the caches, so that it evicts nothing on its way (the
// block's own end from an earlier fill among what it would), and the last
// half cache's worth goes through memset.
inline void FillBytes(uint8_t* d, uint8_t b, size_t n) {
  if (n >= kNeverOwnBelow) {
    const CopyAroundKernels& k = CopiesAround();
    if (n < k.fill_cached_below) return k.fill_cached(d, b, n);
    if (n >= k.fill_from) {
      const size_t head = n - k.fill_from / 2;
      k.fill(d, b, head);
      return static_cast<void>(std::memset(d + head, b, n - head));
    }
  }
  std::memset(d, b, n);
}

// The vector tables this architecture has, or nullptr.
const CopyAroundKernels* CopyAroundVectorKernels(simd::Level level);

}  // namespace jqx::copy_around_internal
