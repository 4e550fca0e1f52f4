// Element-wise minimum and maximum of two raw arrays into the receiver.
#include "extensions/numeric/minmax.h"

#include "extensions/numeric/minmax_internal.h"
#include "extensions/numeric/receiver_range.h"
#include "frame/errors.h"
#include "frame/marshal.h"

namespace {

bool MinMaxInto(bool is_max, REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize,
                bool isSigned, int64_t offsetByte, int64_t lengthBytes) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", "memoryblock is nil");
    return false;
  }
  if (firstMem == nullptr || secondMem == nullptr) {
    RaiseException("NilObjectException", "ptr is nil");
    return false;
  }
  if (offsetByte < 0) {
    RaiseException("UnsupportedOperationException", "offset < 0");
    return false;
  }
  // The element width as a shift, the kernel chosen before the host is
  // asked for the block: only the kernel lives across those calls, and it
  // takes the byte count.
  unsigned shift = 0;
  switch (bitSize) {
    case 8:
      shift = 0;
      break;
    case 16:
      shift = 1;
      break;
    case 32:
      shift = 2;
      break;
    case 64:
      shift = 3;
      break;
    default:
      return false;
  }
  const jqx::minmax_internal::MinMaxFn run =
      jqx::minmax_internal::MinMaxes().run[shift][isSigned][is_max];
  const BlockBytes block(mb);
  size_t n = 0;
  if (block.data == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.size, offsetByte, lengthBytes, &n)) {
    return true;
  }
  run(block.data + offsetByte, static_cast<const uint8_t*>(firstMem),
      static_cast<const uint8_t*>(secondMem), n);
  return true;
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
