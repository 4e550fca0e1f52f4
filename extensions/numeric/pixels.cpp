// The _Calc methods: each four-byte pixel of a range rewritten where it
// stands, by its key colour's replacement or by its channel sums.
#include "extensions/numeric/pixels.h"

#include "extensions/numeric/pixels_internal.h"
#include "extensions/numeric/receiver_range.h"
#include "frame/errors.h"
#include "frame/marshal.h"

namespace {

using jqx::pixels_internal::PixelCount;

// The checks every pixel method makes before it looks at the bytes.
using jqx::numeric_internal::ReceiverAndOffsetPass;

// Shared body of the CMY and CMYK methods, which differ only in withByte3. With iByteMax 255,
// bytes 10, 20, 30, 40 get byte 3 = 195 without it, 155 with it.
void Calc2te(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
             bool withSum0, bool withByte3) {
  if (!ReceiverAndOffsetPass(mb, offsetByte)) return;
  const BlockBytes view(mb);
  if (view.data == nullptr) return;
  // Needs the offset check above. Size 10, offset 3, length 0 leaves 7 bytes, so one whole pixel.
  const size_t n = PixelCount(view.size, offsetByte, length);
  if (n == 0) return;
  jqx::pixels_internal::FourthFromSum(view.data + offsetByte, n, withByte3, iByteMax, withSum0);
}

}  // namespace

// The tolerance scales with each source channel: 0.25 accepts 75 to 125 for source 100, but only 0
// for source 0.
void Calc3te(REALmemoryBlock mb, int64_t source1, int64_t source2, int64_t source3, int64_t source4,
             int64_t dest1, int64_t dest2, int64_t dest3, int64_t dest4, double tolerance,
             int64_t offsetByte, int64_t length) {
  if (!ReceiverAndOffsetPass(mb, offsetByte)) return;
  const BlockBytes view(mb);
  // A block without data ends quietly, whereas a nil block has already raised.
  if (view.data == nullptr) return;
  const size_t n = PixelCount(view.size, offsetByte, length);
  if (n == 0) return;
  const int64_t key[4] = {source1, source2, source3, source4};
  uint8_t lo[4], hi[4];
  // On false, lo and hi may be partly unset, so they must not reach ReplaceKey.
  if (!jqx::pixels_internal::KeyBounds(key, tolerance, lo, hi)) return;
  // The casts keep the low eight bits rather than clamp: 256 becomes 0, -1 becomes 255.
  const uint8_t dest[4] = {static_cast<uint8_t>(dest1), static_cast<uint8_t>(dest2),
                           static_cast<uint8_t>(dest3), static_cast<uint8_t>(dest4)};
  jqx::pixels_internal::ReplaceKey(view.data + offsetByte, n, lo, hi, dest);
}

void Calc2teCMY(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
                bool withSum0) {
  Calc2te(mb, iByteMax, offsetByte, length, withSum0, false);
}

void Calc2teCMYK(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
                 bool withSum0) {
  Calc2te(mb, iByteMax, offsetByte, length, withSum0, true);
}
