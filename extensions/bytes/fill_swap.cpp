// Fill, invert and byte swapping of a byte range in place.
#include "extensions/bytes/fill_swap.h"

#include <cstring>

#include "extensions/bytes/fill_swap_internal.h"
#include "extensions/common/copy_around_internal.h"
#include "extensions/common/swap_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/range.h"

namespace {

// The receiver's bytes from `offset` that a method may rewrite, cut at a
// known end, or nil when there are none. The size comes first: a range it
// refuses needs no address, and only the offset and the length are kept
// across the second call.
inline uint8_t* WritableRange(REALmemoryBlock mb, int64_t offset, int64_t count, size_t* length) {
  const int64_t n = jqx::range::Clipped(REALMemoryBlockGetSize(mb), offset, count);
  if (__builtin_expect(n == 0, 0)) return nullptr;
  auto* base = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (base == nullptr) return nullptr;
  *length = static_cast<size_t>(n);
  return base + offset;
}

}  // namespace

void swapBytes(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, numBytes, &n)) {
    jqx::swap_internal::ReverseRange(p, n);
  }
}

void swapBytes16(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, numBytes, &n)) {
    jqx::swap_internal::SwapUnits16(p, n / 2);
  }
}

void swapBytes32(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, numBytes, &n)) {
    jqx::swap_internal::SwapUnits32(p, n / 4);
  }
}

void fillbytes(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return;
  }
  const int64_t size = REALMemoryBlockGetSize(mb);
  // count <= 0 fills to the end of the block, which needs a known size. A
  // negative offset writes nothing (Clipped refuses it for any count).
  if (__builtin_expect(count <= 0, 0)) {
    if (offset < 0) return;
    count = size > 0 ? size - offset : 0;
  }
  const int64_t n = jqx::range::Clipped(size, offset, count);
  if (n == 0) return;
  auto* base = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (base == nullptr) return;
  jqx::copy_around_internal::FillBytes(base + offset, static_cast<uint8_t>(value),
                                       static_cast<size_t>(n));
}

void InvertBytesJQX(REALmemoryBlock mb, int64_t offset, int64_t count) {
  size_t n = 0;
  if (uint8_t* p = WritableRange(mb, offset, count, &n)) {
    jqx::fill_swap_internal::InvertRange(p, n);
  }
}
