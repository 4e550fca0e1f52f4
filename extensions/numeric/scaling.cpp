// Scaling unsigned 8- and 16-bit elements in place by a factor, saturating.
#include "extensions/numeric/scaling.h"

#include "extensions/numeric/receiver_range.h"
#include "extensions/numeric/scaling_internal.h"
#include "frame/errors.h"
#include "frame/marshal.h"

namespace {

// The checks both methods make, in their order; false after raising.
bool ScaleArgumentsPass(REALmemoryBlock mb, double factor, int64_t offsetByte) {
  if (!jqx::numeric_internal::ReceiverAndOffsetPass(mb, offsetByte)) return false;
  // A NaN factor and -0.0 both pass this comparison. The kernels then leave the data unchanged for
  // NaN and treat -0.0 as zero.
  if (factor < 0.0) {
    RaiseException("UnsupportedOperationException", "Percentage < 0.0");
    return false;
  }
  return true;
}

}  // namespace

void MultiplyUInt16JQX(REALmemoryBlock mb, double factor, int64_t offsetByte, int64_t lengthBytes,
                       int64_t multiplyOnlyOver) {
  if (!ScaleArgumentsPass(mb, factor, offsetByte)) return;
  const BlockBytes block(mb);
  size_t n = 0;
  // A block without data, or a range that ReceiverRange turns down, ends the call with no
  // exception raised here and nothing written.
  if (block.data == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.size, offsetByte, lengthBytes, &n)) {
    return;
  }
  // n is in bytes, so an odd last byte stays untouched: n = 5 scales two elements. A negative
  // multiplyOnlyOver scales every element, and 65535 or more scales none.
  jqx::scaling_internal::ScaleU16(block.data + offsetByte, n / 2, factor, multiplyOnlyOver);
}

void MultiplyUInt8JQX(REALmemoryBlock mb, double factor, int64_t offsetByte, int64_t lengthBytes,
                      int64_t multiplyOnlyOver) {
  if (!ScaleArgumentsPass(mb, factor, offsetByte)) return;
  const BlockBytes block(mb);
  size_t n = 0;
  if (block.data == nullptr ||
      !jqx::numeric_internal::ReceiverRange(block.size, offsetByte, lengthBytes, &n)) {
    return;
  }
  // Here each byte is an element, so n passes unhalved, and a multiplyOnlyOver of 255 or more
  // changes nothing.
  jqx::scaling_internal::ScaleU8(block.data + offsetByte, n, factor, multiplyOnlyOver);
}
