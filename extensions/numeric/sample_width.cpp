// Sample-width conversion: 16-bit samples to bytes and back, packed 12-bit
// samples to bytes in place.
#include "extensions/numeric/sample_width.h"

#include "extensions/numeric/sample_width_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"
#include "frame/range.h"

namespace {

using jqx::sample_width_internal::ByteToUShort;
using jqx::sample_width_internal::UShortToByte;

// Logs the arguments as received, before any check, so nil blocks and negative values show up in
// the log too. Callers test DebugOn first.
void TraceEntry(const char* start, REALmemoryBlock source, REALmemoryBlock dest,
                int64_t sourceOffset, int64_t destinationOffset, int64_t byteCount,
                int64_t divisor) {
  LogMessageX("%s%s", kLogPrefix, start);
  LogMessageX("%s%s %p", kLogPrefix, "source", static_cast<void*>(source));
  LogMessageX("%s%s %p", kLogPrefix, "dest", static_cast<void*>(dest));
  LogMessageX("%s%s %lld", kLogPrefix, "SourceOffset", static_cast<long long>(sourceOffset));
  LogMessageX("%s%s %lld", kLogPrefix, "DestinationOffset",
              static_cast<long long>(destinationOffset));
  LogMessageX("%s%s %lld", kLogPrefix, "ByteCount", static_cast<long long>(byteCount));
  LogMessageX("%s%s %lld", kLogPrefix, "divisor", static_cast<long long>(divisor));
}

// The log line depends on DebugOn; the exception is raised either way.
void NilBlock(const char* which, const char* message) {
  if (DebugOn()) LogMessageX("%s%s %s", kLogPrefix, which, "is nil");
  RaiseException("NilObjectException", message);
}

// False, after raising the out-of-bounds exception, when `count` elements of
// 1 << widthShift bytes from `offset` do not fit in a block whose size the host
// knows. A block of unknown size (0) leaves the range to the caller.
bool FitsBlock(REALmemoryBlock mb, int64_t offset, int64_t count, unsigned widthShift,
               const char* offsetName, const char* method) {
  const int64_t size = REALMemoryBlockGetSize(mb);
  return size <= 0 ||
         jqx::range::InBlock(size, offset, count, offsetName, "ByteCount", method, widthShift);
}

// Both copy methods after their nil-receiver checks: the data addresses, the
// ranges, then the kernel. `narrowing` reads 16-bit samples and writes bytes.
// Every refusal, the trace lines and the calls that move nothing.
template <bool narrowing>
__attribute__((noinline, cold)) void CopySamplesInFull(const char* method, REALmemoryBlock mb,
                                                       REALmemoryBlock dest, int64_t sourceOffset,
                                                       int64_t destinationOffset, int64_t byteCount,
                                                       int64_t divisor) {
  auto* sp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(mb));
  auto* dp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest));
  if (sp == nullptr) return NilBlock("sp", "Source Memoryblock is nil");
  if (dp == nullptr) return NilBlock("dp", "Destination Memoryblock is nil");
  if (byteCount > 0) {
    const unsigned sourceShift = narrowing ? 1 : 0;
    if (!FitsBlock(mb, sourceOffset, byteCount, sourceShift, "SourceOffset", method)) return;
    if (!FitsBlock(dest, destinationOffset, byteCount, 1 - sourceShift, "DestinationOffset",
                   method)) {
      return;
    }
    constexpr auto convert = narrowing ? &UShortToByte : &ByteToUShort;
    convert(sp + sourceOffset, dp + destinationOffset, static_cast<size_t>(byteCount), divisor);
  }
  if (DebugOn()) {
    LogMessageX("%s%s", kLogPrefix,
                narrowing ? "CopyUShortToByteJQX end" : "CopyByteToUShortJQX end");
  }
}

// The whole call, traced or not, from its entry lines on.
template <bool narrowing>
__attribute__((noinline, cold)) void CopyInFull(REALmemoryBlock mb, REALmemoryBlock dest,
                                                int64_t sourceOffset, int64_t destinationOffset,
                                                int64_t byteCount, int64_t divisor) {
  const char* method = narrowing ? "CopyUShortToByteJQX" : "CopyByteToUShortJQX";
  if (DebugOn()) {
    TraceEntry(narrowing ? "CopyUShortToByteJQX start" : "CopyByteToUShortJQX start", mb, dest,
               sourceOffset, destinationOffset, byteCount, divisor);
  }
  if constexpr (narrowing) {
    if (mb == nullptr) return NilBlock("source", "Source Memoryblock is nil");
    if (dest == nullptr) return NilBlock("dest", "Destination Memoryblock is nil");
  } else if (mb == nullptr || dest == nullptr) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "CopyByteToUShortJQX end");
    return;
  }
  CopySamplesInFull<narrowing>(method, mb, dest, sourceOffset, destinationOffset, byteCount,
                               divisor);
}

// A call that moves samples, without tracing, asks for each block's size
// just before its address: the receiver's size and address, then dest's.
// Fewer values then live across the host calls, so fewer are saved around
// them (at 4 KiB those stores queue behind the kernel's). The checks keep
// their order: the addresses before either range, the receiver's before
// dest's. Anything but both ranges inside known blocks starts again in full
// (a source range already passed passes again there).
template <bool narrowing>
inline __attribute__((always_inline)) void CopySamples(REALmemoryBlock mb, REALmemoryBlock dest,
                                                       int64_t sourceOffset,
                                                       int64_t destinationOffset, int64_t byteCount,
                                                       int64_t divisor) {
  constexpr unsigned sourceShift = narrowing ? 1 : 0;
  if (DebugOn() || mb == nullptr || dest == nullptr || byteCount <= 0 ||
      !jqx::range::InKnownBlock(REALMemoryBlockGetSize(mb), sourceOffset, byteCount, sourceShift))
      [[unlikely]] {
    return CopyInFull<narrowing>(mb, dest, sourceOffset, destinationOffset, byteCount, divisor);
  }
  auto* sp = static_cast<const uint8_t*>(REALMemoryBlockGetPtr(mb));
  if (sp == nullptr) [[unlikely]] {
    return NilBlock("sp", "Source Memoryblock is nil");
  }
  if (!jqx::range::InKnownBlock(REALMemoryBlockGetSize(dest), destinationOffset, byteCount,
                                1 - sourceShift)) [[unlikely]] {
    return CopyInFull<narrowing>(mb, dest, sourceOffset, destinationOffset, byteCount, divisor);
  }
  auto* dp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest));
  if (dp == nullptr) [[unlikely]] {
    return NilBlock("dp", "Destination Memoryblock is nil");
  }
  constexpr auto convert = narrowing ? &UShortToByte : &ByteToUShort;
  return convert(sp + sourceOffset, dp + destinationOffset, static_cast<size_t>(byteCount),
                 divisor);
}

}  // namespace

void Convert12BitTo8Bit(REALmemoryBlock mb, int64_t width) {
  const BlockBytes block(mb);
  if (width <= 0 || block.data == nullptr) return;
  if (block.size > 0 && width > block.size / 9) {
    RaiseOutOfBoundsException(width, block.size / 9 + 1, "Width", "ConvertRGB12BitTo8BitJQX");
    return;
  }
  jqx::sample_width_internal::Pack12To8(block.data, static_cast<size_t>(width));
}

void CopyByteToUShortJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                         int64_t destinationOffset, int64_t byteCount, int64_t divisor) {
  CopySamples<false>(mb, dest, sourceOffset, destinationOffset, byteCount, divisor);
}

void CopyUShortToByteJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                         int64_t destinationOffset, int64_t byteCount, int64_t divisor) {
  CopySamples<true>(mb, dest, sourceOffset, destinationOffset, byteCount, divisor);
}
