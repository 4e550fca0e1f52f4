// The sample-width kernels' common front, their portable forms, the 12-bit
// compaction, and the choice of table.
#include <cstring>

#include "extensions/numeric/sample_width_internal.h"
#include "simd/dispatch.h"

namespace jqx::sample_width_internal {

namespace {

// A 16-bit multiply-high by this value acts as a right shift: for shift 3 it is 8192, and (x *
// 8192) >> 16 equals x >> 3. Shift 0 would need 65536, which 16 bits cannot hold, hence the
// separate 0.
uint16_t PostMultiplier(unsigned shift) {
  return static_cast<uint16_t>(shift == 0 ? 0 : 1u << (16 - shift));
}

}  // namespace

Divider MakeDivider(uint16_t divisor) {
  // True for 1 as well, which becomes shift 0. Zero would also pass and reach __builtin_ctz, whose
  // result is undefined there, so callers must keep the divisor in 1..65535, as UShortToByte does.
  if ((divisor & (divisor - 1)) == 0) {
    const auto shift = static_cast<unsigned>(__builtin_ctz(divisor));
    return {Divider::kShift, shift, 0, PostMultiplier(shift)};
  }
  if (divisor == 257) return {Divider::kBy257, 0, 0, 0};
  // l = ceil(log2 d); the multiplier 2^16 (2^l - d) / d + 1 stays below 2^16
  // because d > 2^(l-1), and makes the quotient exact for every 16-bit x.
  const unsigned l = 32u - static_cast<unsigned>(__builtin_clz(divisor - 1u));
  // For divisor 10, l is 4 and m is (6 << 16) / 10 + 1 = 39322, with final shift 3. Dividing 1000
  // then gives t = 600, and (600 + 200) >> 3 = 100.
  const uint32_t m = (((1u << l) - divisor) << 16) / divisor + 1u;
  return {Divider::kMagic, l - 1, static_cast<uint16_t>(m), PostMultiplier(l - 1)};
}

uint16_t Divide(const Divider& d, uint16_t x) {
  switch (d.kind) {
    case Divider::kShift:
      return DivideAs<Divider::kShift>(d, x);
    case Divider::kBy257:
      return DivideAs<Divider::kBy257>(d, x);
    case Divider::kKeep:
      return x;
    case Divider::kHighByte:
      return DivideAs<Divider::kHighByte>(d, x);
    case Divider::kMagic:
      break;
  }
  return DivideAs<Divider::kMagic>(d, x);
}

void Pack12To8(uint8_t* p, size_t groups) {
  for (size_t k = 0; k < groups; ++k) {
    uint8_t b[9];
    // The copy is needed because output overlaps input: group 0 writes bytes 0 to 5 of its own
    // nine. Later groups stay intact, since group k writes below 6k + 6 and the next one starts at
    // 9k + 9.
    std::memcpy(b, p + 9 * k, 9);
    uint8_t* out = p + 6 * k;
    for (int s = 0; s < 3; ++s) {
      out[2 * s] = b[3 * s];
      // Three bytes hold two samples: AB CD EF (hex) gives AB, then DE from the low nibble of CD
      // and the high nibble of EF.
      out[2 * s + 1] = static_cast<uint8_t>((b[3 * s + 1] << 4) | (b[3 * s + 2] >> 4));
    }
  }
}

namespace {

// The mask flag goes unnamed because NarrowTail's cast to uint8_t keeps the low byte either way.
template <Divider::Kind K, bool>
void NarrowPortable(const uint8_t* src, uint8_t* dst, size_t count, PackedDivider d) {
  NarrowTail<K>(src, dst, 0, count, Unpack<K>(d));
}
void WidenPortable(const uint8_t* src, uint8_t* dst, size_t count, uint16_t m) {
  WidenTail(src, dst, 0, count, m);
}

// Rows follow the order of Divider::Kind. kKeep and kHighByte have no row, so a divider used as an
// index must come from MakeDivider, which returns only the first three kinds.
constexpr SampleWidthKernels kPortable = {
    .narrow = {{&NarrowPortable<Divider::kShift, false>, &NarrowPortable<Divider::kShift, true>},
               {&NarrowPortable<Divider::kBy257, false>, &NarrowPortable<Divider::kBy257, true>},
               {&NarrowPortable<Divider::kMagic, false>, &NarrowPortable<Divider::kMagic, true>}},
    .widen = &WidenPortable,
};

}  // namespace

void SampleWidthKernels::UShortToByte(const uint8_t* src, uint8_t* dst, size_t count,
                                      int64_t divisor) const {
  if (count == 0) return;
  // The divisor as an unsigned 64-bit number exceeds every sample.
  if (divisor <= 0 || divisor > 65535) {
    std::memset(dst, 0, count);
    return;
  }
  const Divider d = MakeDivider(static_cast<uint16_t>(divisor));
  // Divisor 100 needs the mask: 65535 / 100 is 655, whose low byte is 143, while a saturating pack
  // would give 255.
  const bool mask = !(d.kind == Divider::kBy257 || (d.kind == Divider::kShift && d.shift >= 8));
  // A destination inside the source after its start: only the ascending
  // loop gives its result.
  const SampleWidthKernels& k = NarrowingMayReadAhead(src, dst, count) ? *this : kPortable;
  k.narrow[d.kind][mask](src, dst, count, Pack(d));
}

void SampleWidthKernels::ByteToUShort(const uint8_t* src, uint8_t* dst, size_t count,
                                      int64_t divisor) const {
  if (count == 0) return;
  // Reduction modulo 65536 keeps negative divisors working: -1 becomes 65535, and 2 * 65535 leaves
  // 65534, the 16-bit pattern of -2.
  const auto m = static_cast<uint16_t>(static_cast<uint64_t>(divisor));
  if (m == 0) {
    std::memset(dst, 0, 2 * count);
    return;
  }
  // In place, writing sample 0 already replaces source byte 1, so the portable loop runs to let
  // later samples read the changed bytes.
  const SampleWidthKernels& k = WideningMayReadAhead(src, dst, count) ? *this : kPortable;
  k.widen(src, dst, count, m);
}

const SampleWidthKernels& SampleWidthKernelsFor(simd::Level level) {
  return simd::PickTable(level, &SampleWidthVectorKernels, kPortable);
}

const simd::ChosenTable<SampleWidthKernels> gSampleWidths(&SampleWidthKernelsFor);

}  // namespace jqx::sample_width_internal
