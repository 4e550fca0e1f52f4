// Byte-order conversion of single values and of element runs in place.
#include "extensions/bits/byte_order.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "extensions/bits/byte_order_internal.h"
#include "extensions/common/swap_internal.h"
#include "frame/glue.h"
#include "frame/range.h"

namespace jqx::byte_order_internal {

// The qualified name matters: an unqualified call would find this function itself and recurse
// without end. The second argument counts units of two bytes, not bytes.
void SwapUnits16(uint8_t* p, size_t units) { swap_internal::SwapUnits16(p, units); }
void SwapUnits32(uint8_t* p, size_t units) { swap_internal::SwapUnits32(p, units); }

}  // namespace jqx::byte_order_internal

namespace {

using jqx::swap_internal::SwapUnits16;
using jqx::swap_internal::SwapUnits32;

// kNative is not a third layout: IsLittle resolves it to one of the other two for the host being
// compiled for.
enum class Order { kBig, kLittle, kNative };

constexpr bool kNativeIsLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// On a little-endian host both kLittle and kNative give true, so converting between them changes
// nothing, while kBig to kNative reverses.
constexpr bool IsLittle(Order o) {
  return o == Order::kLittle || (o == Order::kNative && kNativeIsLittle);
}

// Two orders that agree on this host leave a value as it is.
constexpr bool Reverses(Order from, Order to) { return IsLittle(from) != IsLittle(to); }

// Works on the bit pattern, so the sign plays no part: the int16_t value 128, 0x0080, becomes
// 0x8000, which reads as -32768.
template <class T>
T ReverseBytes(T v) {
  using U = std::make_unsigned_t<T>;
  // The bytes are copied into an unsigned value of the same width, since the swap builtins take
  // and return unsigned integers; memcpy keeps every bit in both directions.
  U u;
  std::memcpy(&u, &v, sizeof u);
  if constexpr (sizeof(T) == 2) {
    u = __builtin_bswap16(u);
  } else {
    // Stops the build for a type that is neither two nor four bytes wide, which would otherwise go
    // through the 32-bit swap.
    static_assert(sizeof(T) == 4);
    u = __builtin_bswap32(u);
  }
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// The choice is made at compile time, so a pair of agreeing orders costs no test at run time and
// simply returns its argument.
template <class T, Order kFrom, Order kTo>
T Convert(T v) {
  if constexpr (Reverses(kFrom, kTo)) {
    return ReverseBytes(v);
  } else {
    return v;
  }
}

// `count` elements of kWidth bytes from `offset`. Refused without a word when
// the receiver is nil or has no data, when offset is negative, or when the
// range leaves a block of known size; on a block of unknown size the caller's
// range is trusted. Members whose two orders agree look at nothing.
template <size_t kWidth, Order kFrom, Order kTo>
inline __attribute__((always_inline)) void ConvertInPlace([[maybe_unused]] REALmemoryBlock mb,
                                                          [[maybe_unused]] int64_t offset,
                                                          [[maybe_unused]] int64_t count) {
  // When the orders agree the whole body is dropped, which leaves the parameters unused and is why
  // they are marked maybe_unused.
  if constexpr (Reverses(kFrom, kTo)) {
    // A count of 0 or less ends here, so the conversion to size_t further down cannot turn a
    // negative count into a huge one.
    if (count <= 0 || offset < 0) return;
    // A range not wholly inside a known block is left alone; the size comes
    // first, so that only the offset and the count are kept across the
    // address's call.
    const int64_t size = REALMemoryBlockGetSize(mb);
    // The last argument is the element width as a power of two: 1 for two bytes, 2 for four. With
    // a size of 10, offset 4 and width 4, one element ends at byte 8 and fits; two would end at 12
    // and are refused.
    if (!jqx::range::Accepts(size, offset, count, kWidth == 2 ? 1 : 2)) return;
    auto* base = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
    // The test must precede the addition, because a null base plus an offset would no longer
    // compare equal to null.
    if (base == nullptr) return;
    // The offset counts bytes while count is in elements: offset 4 with width 2 starts at the
    // third element.
    uint8_t* p = base + offset;
    if constexpr (kWidth == 2) {
      SwapUnits16(p, static_cast<size_t>(count));
    } else {
      SwapUnits32(p, static_cast<size_t>(count));
    }
  }
}

// The swap members always reverse: big and little order differ on any host.
constexpr Order B = Order::kBig;
constexpr Order L = Order::kLittle;
// The only one of the three whose meaning depends on the host: B to N reverses on a little-endian
// machine and does nothing on a big-endian one.
constexpr Order N = Order::kNative;

}  // namespace

// clang-format off
int32_t rbEndianS32_BtoN(int32_t n) { return Convert<int32_t, B, N>(n); }
int32_t rbEndianS32_BtoL(int32_t n) { return Convert<int32_t, B, L>(n); }
// On a little-endian host 1 becomes 0x01000000, that is 16777216. Applying the conversion twice
// restores the value, so NtoB and BtoN do the same work.
int32_t rbEndianS32_NtoB(int32_t n) { return Convert<int32_t, N, B>(n); }
// Returns its argument on a little-endian host and reverses it on a big-endian one.
int32_t rbEndianS32_NtoL(int32_t n) { return Convert<int32_t, N, L>(n); }
int32_t rbEndianS32_LtoN(int32_t n) { return Convert<int32_t, L, N>(n); }
int32_t rbEndianS32_LtoB(int32_t n) { return Convert<int32_t, L, B>(n); }
uint32_t rbEndianU32_BtoN(uint32_t n) { return Convert<uint32_t, B, N>(n); }
uint32_t rbEndianU32_BtoL(uint32_t n) { return Convert<uint32_t, B, L>(n); }
uint32_t rbEndianU32_NtoB(uint32_t n) { return Convert<uint32_t, N, B>(n); }
uint32_t rbEndianU32_NtoL(uint32_t n) { return Convert<uint32_t, N, L>(n); }
uint32_t rbEndianU32_LtoN(uint32_t n) { return Convert<uint32_t, L, N>(n); }
uint32_t rbEndianU32_LtoB(uint32_t n) { return Convert<uint32_t, L, B>(n); }
int16_t rbEndianS16_BtoN(int16_t n) { return Convert<int16_t, B, N>(n); }
int16_t rbEndianS16_BtoL(int16_t n) { return Convert<int16_t, B, L>(n); }
int16_t rbEndianS16_NtoB(int16_t n) { return Convert<int16_t, N, B>(n); }
int16_t rbEndianS16_NtoL(int16_t n) { return Convert<int16_t, N, L>(n); }
int16_t rbEndianS16_LtoN(int16_t n) { return Convert<int16_t, L, N>(n); }
int16_t rbEndianS16_LtoB(int16_t n) { return Convert<int16_t, L, B>(n); }
uint16_t rbEndianU16_BtoN(uint16_t n) { return Convert<uint16_t, B, N>(n); }
uint16_t rbEndianU16_BtoL(uint16_t n) { return Convert<uint16_t, B, L>(n); }
uint16_t rbEndianU16_NtoB(uint16_t n) { return Convert<uint16_t, N, B>(n); }
uint16_t rbEndianU16_NtoL(uint16_t n) { return Convert<uint16_t, N, L>(n); }
uint16_t rbEndianU16_LtoN(uint16_t n) { return Convert<uint16_t, L, N>(n); }
uint16_t rbEndianU16_LtoB(uint16_t n) { return Convert<uint16_t, L, B>(n); }
// Naming B and L rather than N makes the reversal independent of the host: 0x1234 gives 0x3412
// everywhere.
uint16_t rbEndianSwap16(uint16_t n) { return Convert<uint16_t, B, L>(n); }
uint32_t rbEndianSwap32(uint32_t n) { return Convert<uint32_t, B, L>(n); }

void memEndianS32_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, N>(mb, offset, count); }
void memEndianS32_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, L>(mb, offset, count); }
void memEndianS32_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, B>(mb, offset, count); }
void memEndianS32_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, L>(mb, offset, count); }
void memEndianS32_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, N>(mb, offset, count); }
void memEndianS32_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, B>(mb, offset, count); }
// The unsigned forms use the same instantiations as the signed ones, because in-place conversion
// depends on the width and the two orders alone.
void memEndianU32_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, N>(mb, offset, count); }
void memEndianU32_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, L>(mb, offset, count); }
void memEndianU32_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, B>(mb, offset, count); }
void memEndianU32_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, N, L>(mb, offset, count); }
void memEndianU32_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, N>(mb, offset, count); }
void memEndianU32_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, L, B>(mb, offset, count); }
// From here the elements are two bytes wide, so the same count covers half as many bytes as in the
// 32-bit forms.
void memEndianS16_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, N>(mb, offset, count); }
void memEndianS16_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, L>(mb, offset, count); }
void memEndianS16_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, B>(mb, offset, count); }
void memEndianS16_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, L>(mb, offset, count); }
void memEndianS16_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, N>(mb, offset, count); }
void memEndianS16_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, B>(mb, offset, count); }
void memEndianU16_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, N>(mb, offset, count); }
void memEndianU16_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, L>(mb, offset, count); }
void memEndianU16_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, B>(mb, offset, count); }
void memEndianU16_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, N, L>(mb, offset, count); }
void memEndianU16_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, N>(mb, offset, count); }
void memEndianU16_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, L, B>(mb, offset, count); }
void memEndianSwap16(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<2, B, L>(mb, offset, count); }
// Running this twice over the same range restores the block, as each element is reversed on its
// own and keeps its place.
void memEndianSwap32(REALmemoryBlock mb, int64_t offset, int64_t count) { ConvertInPlace<4, B, L>(mb, offset, count); }
// clang-format on
