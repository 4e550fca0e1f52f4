// Mirroring bits and bytes in place, strided copies of bytes and bits, and
// expansion of bits into bytes.
#include "extensions/bits/mirror.h"

#include <limits>
#include <new>
#include <vector>

#include "extensions/bits/bit_access_internal.h"
#include "extensions/bits/mirror_internal.h"
#include "extensions/common/swap_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/range.h"

namespace {

using jqx::bits_internal::BitsIn;

constexpr int64_t kMaxInt = std::numeric_limits<int64_t>::max();

// The receiver's bytes, or nil after raising for a nil block or one without
// memory.
uint8_t* Receiver(REALmemoryBlock mb) {
  uint8_t* p = mb != nullptr ? static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb)) : nullptr;
  if (p == nullptr) RaiseException("NilObjectException", "memoryblock is nil");
  return p;
}

using jqx::range::InBlock;

// Whether `steps` groups fit when at most maxSteps do; raises naming
// NumberOfSteps when not.
bool StepsFit(int64_t steps, int64_t maxSteps, const char* method) {
  if (steps <= maxSteps) return true;
  RaiseOutOfBoundsException(steps, maxSteps + 1, "NumberOfSteps", method);
  return false;
}

// How many groups of `count` units fit in `room` units when their starts lie
// `step` apart, the first at `offset` (offset + count <= size). A negative
// step walks towards the start of the block.
int64_t GroupsFitting(int64_t size, int64_t offset, int64_t count, int64_t step) {
  if (step == 0) return kMaxInt;
  if (step > 0) return (size - offset - count) / step + 1;
  const uint64_t back = 0 - static_cast<uint64_t>(step);
  return static_cast<int64_t>(static_cast<uint64_t>(offset) / back) + 1;
}

// Whether `steps` groups of `count` units, `stride` apart from `offset`, fit
// in a block of `size` units; raises and returns false otherwise. A block of
// unknown size (0) is trusted.
bool GroupsInBlock(int64_t size, int64_t offset, int64_t count, int64_t stride, int64_t steps,
                   const char* offsetName, const char* countName, const char* method) {
  return InBlock(size, offset, count, offsetName, countName, method) &&
         (size <= 0 || StepsFit(steps, GroupsFitting(size, offset, count, stride), method));
}

// Whether [a, a + n) and [b, b + m) share a byte, for lengths that may be
// the caller's trusted but huge ones.
bool Overlap(const void* a, uint64_t n, const void* b, uint64_t m) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? y - x < n : x - y < m;
}

}  // namespace

void MirrorBitsInBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte) {
  if (mb == nullptr) return RaiseException("NilObjectException", "memoryblock is nil");
  if (lengthByte <= 0) return;
  uint8_t* base = Receiver(mb);
  if (base == nullptr) return;
  if (!InBlock(REALMemoryBlockGetSize(mb), offsetByte, lengthByte, "offsetByte", "lengthByte",
               "MirrorBitsInBytesJQX")) {
    return;
  }
  jqx::mirror_internal::MirrorBitsInBytes(base + offsetByte, static_cast<size_t>(lengthByte));
}

// A negative length mirrors from offsetByte to the end of the block.
void MirrorBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte) {
  if (mb == nullptr) return RaiseException("NilObjectException", "memoryblock is nil");
  if (lengthByte == 0) return;
  const int64_t size = REALMemoryBlockGetSize(mb);
  // The whole of an empty block (or one whose size is unknown) is nothing to
  // mirror, even where the block has no memory at all.
  if (lengthByte < 0 && size <= 0) return;
  uint8_t* base = Receiver(mb);
  if (base == nullptr) return;
  if (lengthByte < 0) {
    if (!InBlock(size, offsetByte, 0, "offsetByte", "lengthByte", "MirrorBytesJQX")) return;
    lengthByte = size - offsetByte;
    if (lengthByte == 0) return;
  } else if (!InBlock(size, offsetByte, lengthByte, "offsetByte", "lengthByte", "MirrorBytesJQX")) {
    return;
  }
  jqx::swap_internal::ReverseRange(base + offsetByte, static_cast<size_t>(lengthByte));
}

void MirrorBitsJQX(REALmemoryBlock mb, int64_t offsetBit, int64_t lengthBit) {
  if (mb == nullptr) return RaiseException("NilObjectException", "memoryblock is nil");
  if (lengthBit <= 1) return;
  uint8_t* base = Receiver(mb);
  if (base == nullptr) return;
  if (!InBlock(BitsIn(REALMemoryBlockGetSize(mb)), offsetBit, lengthBit, "offsetBit", "lengthBit",
               "MirrorBitsJQX")) {
    return;
  }
  // Floor division: on a block of unknown size a negative offset is trusted.
  jqx::mirror_internal::MirrorBits(base + (offsetBit >> 3), static_cast<unsigned>(offsetBit & 7),
                                   static_cast<size_t>(lengthBit));
}

// A ByteCount of 0 or less copies nothing, like CopyNthBitsJQX's BitCount.
bool CopyNthBytes(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBytes,
                  int64_t destinationOffsetBytes, int64_t byteCount, int64_t stepCount,
                  int64_t numberOfSteps) {
  static const char kMethod[] = "CopyNthBytesJQX";
  if (source == nullptr || mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (numberOfSteps <= 0 || byteCount <= 0) return true;
  const uint8_t* s = Receiver(source);
  uint8_t* d = s != nullptr ? Receiver(mb) : nullptr;
  if (d == nullptr) return false;

  const int64_t dSize = REALMemoryBlockGetSize(mb);
  if (!GroupsInBlock(dSize, destinationOffsetBytes, byteCount, byteCount, numberOfSteps,
                     "DestinationOffsetBytes", "ByteCount", kMethod)) {
    return false;
  }
  const int64_t sSize = REALMemoryBlockGetSize(source);
  if (!GroupsInBlock(sSize, sourceOffsetBytes, byteCount, stepCount, numberOfSteps,
                     "SourceOffsetBytes", "ByteCount", kMethod)) {
    return false;
  }
  jqx::mirror_internal::CopyNthBytes(
      d + destinationOffsetBytes, s + sourceOffsetBytes, static_cast<size_t>(byteCount),
      static_cast<ptrdiff_t>(stepCount), static_cast<size_t>(numberOfSteps));
  return true;
}

bool CopyNthBits(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBits,
                 int64_t destinationOffsetBits, int64_t bitCount, int64_t stepCount,
                 int64_t numberOfSteps) {
  static const char kMethod[] = "CopyNthBitsJQX";
  if (source == nullptr || mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  const bool copies = bitCount > 0 && numberOfSteps > 0;
  if (!copies && (destinationOffsetBits & 7) == 0) return true;  // no partial byte to clear
  uint8_t* d = Receiver(mb);
  if (d == nullptr) return false;
  const uint8_t* s = copies ? Receiver(source) : nullptr;
  if (copies && s == nullptr) return false;

  const int64_t dBits = BitsIn(REALMemoryBlockGetSize(mb));
  const int64_t skip = stepCount > 0 ? stepCount : 0;
  if (copies) {
    const int64_t sBits = BitsIn(REALMemoryBlockGetSize(source));
    int64_t stride = 0;
    if (__builtin_add_overflow(bitCount, skip, &stride)) stride = kMaxInt;
    if (!GroupsInBlock(dBits, destinationOffsetBits, bitCount, bitCount, numberOfSteps,
                       "DestinationOffsetBits", "BitCount", kMethod) ||
        !GroupsInBlock(sBits, sourceOffsetBits, bitCount, stride, numberOfSteps, "SourceOffsetBits",
                       "BitCount", kMethod)) {
      return false;
    }
  } else if (!InBlock(dBits, destinationOffsetBits, 1, "DestinationOffsetBits", "BitCount",
                      kMethod)) {
    return false;
  }
  uint8_t* const first = d + (destinationOffsetBits >> 3);
  const auto dFirst = static_cast<unsigned>(destinationOffsetBits & 7);
  if (!copies) {
    jqx::mirror_internal::CopyNthBits(first, dFirst, nullptr, 0, 0, 0, 0);
    return true;
  }
  jqx::mirror_internal::CopyNthBits(first, dFirst, s + (sourceOffsetBits >> 3),
                                    static_cast<unsigned>(sourceOffsetBits & 7),
                                    static_cast<uint64_t>(bitCount), static_cast<uint64_t>(skip),
                                    static_cast<uint64_t>(numberOfSteps));
  return true;
}

// Values use their low 8 bits. The four-byte grouping stops at the end of a
// block of known size; overlapping blocks expand the receiver as it was.
bool ExpandBitsJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceByteCount,
                   int64_t lowValue, int64_t highValue) {
  static const char kMethod[] = "ExpandBitsJQX";
  if (dest == nullptr || mb == nullptr || sourceByteCount < 1) return false;
  const auto* s = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(mb));
  auto* d = static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest));
  if (s == nullptr || d == nullptr) return false;

  const int64_t sSize = REALMemoryBlockGetSize(mb), dSize = REALMemoryBlockGetSize(dest);
  if (sSize > 0 && sourceByteCount > sSize) {
    RaiseOutOfBoundsException(sourceByteCount, sSize + 1, "SourceByteCount", kMethod);
    return false;
  }
  if (dSize > 0 && sourceByteCount > dSize / 8) {
    RaiseOutOfBoundsException(sourceByteCount, dSize / 8 + 1, "SourceByteCount", kMethod);
    return false;
  }
  uint64_t n = (static_cast<uint64_t>(sourceByteCount) + 3) & ~uint64_t{3};
  if (sSize > 0 && n > static_cast<uint64_t>(sSize)) n = static_cast<uint64_t>(sSize);
  if (dSize > 0 && n > static_cast<uint64_t>(dSize / 8)) n = static_cast<uint64_t>(dSize / 8);
  const uint64_t written = n > UINT64_MAX / 8 ? UINT64_MAX : 8 * n;
  const auto low = static_cast<uint8_t>(lowValue), high = static_cast<uint8_t>(highValue);

  if (!Overlap(s, n, d, written)) {
    jqx::mirror_internal::ExpandBits(s, static_cast<size_t>(n), d, low, high);
    return true;
  }
  try {
    const std::vector<uint8_t> copy(s, s + n);
    jqx::mirror_internal::ExpandBits(copy.data(), copy.size(), d, low, high);
  } catch (const std::exception& e) {
    RaiseRuntimeException(e);
    return false;
  }
  return true;
}
