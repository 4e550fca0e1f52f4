// Copy, compare and search byte ranges of MemoryBlocks.
//
// Ranges on a block whose size the host knows are checked before a byte is
// touched: an offset or count outside the block raises OutOfBoundsException
// naming the parameter and the method, and nothing is read or written. On a
// block of unknown size (0) the caller's range is trusted, except a negative
// count or one whose end wraps. A count of 0 touches nothing and is never
// refused. The sequence searches refuse bad arguments silently with -2.
#include "extensions/bytes/copy_search.h"

#include <cstring>

#include "extensions/bytes/copy_search_internal.h"
#include "extensions/common/copy_around_internal.h"
#include "frame/array_probe.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"
#include "frame/range.h"

namespace bi = jqx::bytes_internal;

namespace {

using jqx::copy_around_internal::MoveBytes;
using jqx::range::InBlock;

// Offset of the first match of pat[0, len) in the receiver from srcOfs, the
// range ending maxBytes later (0: at the end of the block) and never past a
// known end; -2 for a rejected range.
inline __attribute__((always_inline)) int64_t SearchBlock(REALmemoryBlock mb, int64_t srcOfs,
                                                          int64_t maxBytes, const uint8_t* pat,
                                                          int64_t len) {
  const BlockBytes r(mb);
  if (maxBytes == 0) maxBytes = r.size;
  const int64_t count = jqx::range::Clipped(r.size, srcOfs, maxBytes);
  if (count == 0 || r.data == nullptr) return -2;
  const size_t found =
      bi::Search(r.data + srcOfs, static_cast<size_t>(count), pat, static_cast<size_t>(len));
  return bi::OffsetFrom(srcOfs, found);
}

// The bytes of a non-nil block for the range [offset, offset + count),
// count > 0: nil when the block has none, or after InBlock has refused the
// range (and raised). The size comes first: a range inside a known block then
// needs only the pointer, and fewer values stay live across the host's calls.
__attribute__((noinline)) uint8_t* RangeBytesSlow(REALmemoryBlock mb, int64_t size, int64_t offset,
                                                  int64_t count, const char* method) {
  auto* data = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (data == nullptr) return nullptr;
  if (!InBlock(size > 0 ? size : 0, offset, count, "srcOfs", "numBytes", method)) return nullptr;
  return data;
}

inline __attribute__((always_inline)) uint8_t* RangeBytes(REALmemoryBlock mb, int64_t offset,
                                                          int64_t count, const char* method) {
  const int64_t size = REALMemoryBlockGetSize(mb);
  if (jqx::range::InKnownBlock(size, offset, count, 0)) {
    return static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  }
  return RangeBytesSlow(mb, size, offset, count, method);
}

template <bool kNot>
int64_t FindInRange(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue,
                    const char* method) {
  if (mb == nullptr || numBytes <= 0) return -1;
  const uint8_t* data = RangeBytes(mb, srcOfs, numBytes, method);
  if (data == nullptr) return -1;
  const uint8_t v = static_cast<uint8_t>(byteValue);
  const size_t n = static_cast<size_t>(numBytes);
  return kNot ? bi::FindNotByteFrom(data, srcOfs, n, v) : bi::FindByteFrom(data, srcOfs, n, v);
}

}  // namespace

int64_t FindByteArray(REALmemoryBlock mb, REALarray values, int64_t startByteOffset) {
  if (values == nullptr) {
    RaiseException("NilObjectException", "values array is nil");
    return 0;
  }
  const BlockBytes view(mb);
  if (view.data == nullptr) {
    RaiseException("NilObjectException", "Memoryblock is nil?");
    return -1;
  }
  if (startByteOffset < 0 || startByteOffset >= view.size) {
    RaiseOutOfBoundsException(startByteOffset, view.size, "offset", "FindByteJQX");
    return 0;
  }
  const int64_t upper = REALGetArrayUBound(values);
  if (upper < 0) return -1;
  if (!ArrayAccessTested.load(std::memory_order_relaxed)) ArrayProbeStep();
  if (!ArrayAccessSuccess.load(std::memory_order_relaxed)) {
    RaiseException("NilObjectException", "values array is nil");
    return 0;
  }
  const auto* elements = static_cast<const uint8_t*>(ArrayElementStorage(values));
  if (elements == nullptr) {
    RaiseException("NilObjectException", "values array is nil");
    return 0;
  }
  // The lowest matching position wins whatever the element order, so a set
  // answers the same as testing every element at every position.
  bi::ByteSet set;
  for (int64_t i = 0; i <= upper; ++i) set.Add(elements[i]);
  const size_t n = static_cast<size_t>(view.size - startByteOffset);
  return bi::OffsetFrom(startByteOffset, bi::FindInSet(view.data + startByteOffset, n, set));
}

namespace {

// Whether both ranges of numBytes lie inside known blocks, the case the
// two-block methods lay out straight. Only the sizes are asked: the pointers
// come after, so that fewer values stay live across the host's calls.
inline __attribute__((always_inline)) bool BothInKnownBlocks(REALmemoryBlock mb, int64_t srcOfs,
                                                             REALmemoryBlock destBlk,
                                                             int64_t destOfs, int64_t numBytes) {
  return jqx::range::InKnownBlock(REALMemoryBlockGetSize(mb), srcOfs, numBytes, 0) &&
         jqx::range::InKnownBlock(REALMemoryBlockGetSize(destBlk), destOfs, numBytes, 0);
}

__attribute__((noinline)) bool BytesEqualSlow(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes,
                                              REALmemoryBlock destBlk, int64_t destOfs) {
  const BlockBytes a(mb);
  const BlockBytes b(destBlk);
  if (a.data == nullptr || b.data == nullptr) return false;
  if (numBytes == 0) return true;
  if (!InBlock(a.size, srcOfs, numBytes, "srcOfs", "numBytes", "BytesEqualJQX") ||
      !InBlock(b.size, destOfs, numBytes, "destOfs", "numBytes", "BytesEqualJQX")) {
    return false;
  }
  return bi::Equal(a.data + srcOfs, b.data + destOfs, static_cast<size_t>(numBytes));
}

}  // namespace

bool BytesEqualJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk,
                   int64_t destOfs) {
  if (mb == nullptr || destBlk == nullptr) return false;
  if (!BothInKnownBlocks(mb, srcOfs, destBlk, destOfs, numBytes)) {
    return BytesEqualSlow(mb, srcOfs, numBytes, destBlk, destOfs);
  }
  const auto* a = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(mb));
  const auto* b = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(destBlk));
  if (a == nullptr || b == nullptr) return false;
  return bi::Equal(a + srcOfs, b + destOfs, static_cast<size_t>(numBytes));
}

bool BytesZeroJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes) {
  if (mb == nullptr) return false;
  if (srcOfs < 0) {
    RaiseException("OutOfBoundsException", "source offset < 0");
    return false;
  }
  if (numBytes < 0) {
    RaiseException("OutOfBoundsException", "length < 0");
    return false;
  }
  const BlockBytes r(mb);
  if (r.data == nullptr) return false;
  if (numBytes == 0) return true;
  if (!InBlock(r.size, srcOfs, numBytes, "srcOfs", "numBytes", "BytesZeroJQX")) return false;
  return bi::AllZero(r.data + srcOfs, static_cast<size_t>(numBytes));
}

int64_t FindNotByteJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue) {
  return FindInRange<true>(mb, srcOfs, numBytes, byteValue, "FindNotByteJQX");
}

int64_t FindByteJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue) {
  return FindInRange<false>(mb, srcOfs, numBytes, byteValue, "FindByteJQX");
}

// The copies move bytes as through a temporary buffer, as memmove does; past
// the largest cache the destination is written around the caches.

void copyBytes1(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t destOfs) {
  if (mb == nullptr) return;
  const BlockBytes r(mb);
  if (r.data == nullptr || numBytes == 0) return;
  if (!InBlock(r.size, srcOfs, numBytes, "srcOfs", "numBytes", "CopyBytesJQX") ||
      !InBlock(r.size, destOfs, numBytes, "destOfs", "numBytes", "CopyBytesJQX")) {
    return;
  }
  MoveBytes(r.data + destOfs, r.data + srcOfs, static_cast<size_t>(numBytes));
}

namespace {

__attribute__((noinline)) void CopyBlocksSlow(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes,
                                              REALmemoryBlock destBlk, int64_t destOfs) {
  const BlockBytes src(mb);
  const BlockBytes dst(destBlk);
  if (src.data == nullptr || dst.data == nullptr || numBytes == 0) return;
  if (!InBlock(src.size, srcOfs, numBytes, "srcOfs", "numBytes", "CopyBytesJQX") ||
      !InBlock(dst.size, destOfs, numBytes, "destOfs", "numBytes", "CopyBytesJQX")) {
    return;
  }
  MoveBytes(dst.data + destOfs, src.data + srcOfs, static_cast<size_t>(numBytes));
}

}  // namespace

void copyBytes2(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk,
                int64_t destOfs) {
  if (mb == nullptr || destBlk == nullptr) return;
  if (!BothInKnownBlocks(mb, srcOfs, destBlk, destOfs, numBytes)) {
    return CopyBlocksSlow(mb, srcOfs, numBytes, destBlk, destOfs);
  }
  const auto* src = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(mb));
  auto* dst = static_cast<uint8_t*>(REALMemoryBlockGetPtr(destBlk));
  if (src == nullptr || dst == nullptr) return;
  MoveBytes(dst + destOfs, src + srcOfs, static_cast<size_t>(numBytes));
}

void toMacPtr(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, void* destPtr) {
  if (mb == nullptr) return;
  const BlockBytes r(mb);
  if (r.data == nullptr || numBytes == 0 || destPtr == nullptr) return;
  if (!InBlock(r.size, srcOfs, numBytes, "srcOfs", "numBytes", "CopyBytesToMacPtrJQX")) return;
  MoveBytes(destPtr, r.data + srcOfs, static_cast<size_t>(numBytes));
}

void fromMacPtr(REALmemoryBlock mb, void* srcPtr, int64_t numBytes, int64_t destOfs) {
  if (mb == nullptr) return;
  const BlockBytes r(mb);
  if (r.data == nullptr || numBytes == 0 || srcPtr == nullptr) return;
  if (!InBlock(r.size, destOfs, numBytes, "destOfs", "numBytes", "CopyBytesFromMacPtrJQX")) {
    return;
  }
  MoveBytes(r.data + destOfs, srcPtr, static_cast<size_t>(numBytes));
}

namespace {

// A handle is the address of a pointer; it is read once, never locked.
void* Deref(int64_t handle) {
  void* p;
  std::memcpy(&p, reinterpret_cast<const void*>(static_cast<intptr_t>(handle)), sizeof p);
  return p;
}

}  // namespace

void toMacHdl(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t destHandle) {
  if (mb == nullptr) return;
  const BlockBytes r(mb);
  if (r.data == nullptr || numBytes == 0 || destHandle == 0) return;
  if (!InBlock(r.size, srcOfs, numBytes, "srcOfs", "numBytes", "CopyBytesToMacHandleJQX")) {
    return;
  }
  void* dest = Deref(destHandle);
  if (dest != nullptr) MoveBytes(dest, r.data + srcOfs, static_cast<size_t>(numBytes));
}

void fromMacHdl(REALmemoryBlock mb, int64_t srcHandle, int64_t numBytes, int64_t destOfs) {
  if (mb == nullptr) return;
  const BlockBytes r(mb);
  if (r.data == nullptr || numBytes == 0 || srcHandle == 0) return;
  if (!InBlock(r.size, destOfs, numBytes, "destOfs", "numBytes", "CopyBytesFromMacHandleJQX")) {
    return;
  }
  const void* src = Deref(srcHandle);
  if (src != nullptr) MoveBytes(r.data + destOfs, src, static_cast<size_t>(numBytes));
}

int64_t findBytes1(REALmemoryBlock mb, int64_t srcOfs, int64_t maxBytes, REALstring target) {
  if (srcOfs < 0) return -2;
  const rbData pattern(target);
  if (pattern.length() <= 0) return -2;
  return SearchBlock(mb, srcOfs, maxBytes, pattern.data(), pattern.length());
}

int64_t findBytes2(REALmemoryBlock mb, int64_t srcOfs, int64_t maxBytes, REALmemoryBlock target,
                   int64_t targOfs, int64_t targLen) {
  const BlockBytes t(target);
  if (targOfs < 0) return -2;
  const int64_t len = targLen > 0 ? targLen : t.size - targOfs;
  if (len <= 0 || (t.size != 0 && targOfs >= t.size)) return -2;
  // Never compare past a known end of the target, nor through a nil one.
  if (t.data == nullptr || (t.size != 0 && len > t.size - targOfs)) return -2;
  return SearchBlock(mb, srcOfs, maxBytes, t.data + targOfs, len);
}
