// Element-wise minimum and maximum of two raw arrays into the receiver.
#include "extensions/numeric/minmax.h"

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/receiver_range.h"
#include "frame/errors.h"
#include "frame/glue.h"

namespace {

// Laid out for the call that passes every check: each refusal is out of the
// straight path, and the kernel is the last call, so the method returns with
// it.
bool MinMaxInto(bool is_max, REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize,
                bool isSigned, int64_t offsetByte, int64_t lengthBytes) {
  if (__builtin_expect(mb == nullptr, 0)) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (__builtin_expect(firstMem == nullptr || secondMem == nullptr, 0)) {
    RaiseException("NilObjectException", "ptr is nil");
    return false;
  }
  if (__builtin_expect(offsetByte < 0, 0)) {
    RaiseException("UnsupportedOperationException", "offset < 0");
    return false;
  }
  // 8, 16, 32 or 64 bits: a power of two from 8 to 64, its width in bytes
  // 2^(log2 bits - 3).
  const auto bits = static_cast<uint64_t>(bitSize);
  if (__builtin_expect(bits - 8 > 56 || (bits & (bits - 1)) != 0, 0)) return false;
  const unsigned shift = static_cast<unsigned>(__builtin_ctzll(bits)) - 3;
  const jqx::minmax_internal::MinMaxFn run =
      jqx::minmax_internal::MinMaxes().run[shift][isSigned][is_max];
  // The block's size before its address: the byte count is settled across
  // the second call, so fewer values live across the two.
  size_t n;
  if (__builtin_expect(!jqx::numeric_internal::ReceiverRange(REALMemoryBlockGetSize(mb), offsetByte,
                                                             lengthBytes, &n),
                       0)) {
    return true;
  }
  auto* const data = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (__builtin_expect(data == nullptr, 0)) return true;
  return run(data + offsetByte, static_cast<const uint8_t*>(firstMem),
             static_cast<const uint8_t*>(secondMem), n);
}

}  // namespace

bool MinJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes) {
  return MinMaxInto(false, mb, firstMem, secondMem, bitSize, isSigned, offsetByte, lengthBytes);
}

bool MaxJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes) {
  return MinMaxInto(true, mb, firstMem, secondMem, bitSize, isSigned, offsetByte, lengthBytes);
}
