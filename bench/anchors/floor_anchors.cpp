// Methods with nothing in them but their host calls: each asks the host what
// the plugin's method asks, in the same order, through service pointers read
// from memory as the plugin reads its own. No argument checks, no debug
// switch. The plain forms touch no byte: what one costs is the share of a
// call that the services take. The ".loop" forms then call the plain loop of
// the method's rule, as the plugin calls its kernel: less than any method with
// that contract can cost on these services and that loop.
#include "floor_anchors.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqxanchor {

FloorServices gFloorServices;

void FloorOneBlock(REALmemoryBlock mb, int64_t, int64_t) {
  gFloorServices.ptr(mb);
  gFloorServices.size(mb);
}

void FloorReverse(REALmemoryBlock mb, int64_t offset, int64_t count) {
  auto* p = static_cast<uint8_t*>(gFloorServices.ptr(mb));
  gFloorServices.size(mb);
  ReverseStd(p + offset, static_cast<size_t>(count));
}

REALmemoryBlock FloorCombine(REALmemoryBlock s, REALmemoryBlock t, REALmemoryBlock d) {
  gFloorServices.size(s);
  gFloorServices.size(t);
  gFloorServices.lock(reinterpret_cast<REALobject>(d));
  gFloorServices.ptr(s);
  gFloorServices.ptr(t);
  gFloorServices.ptr(d);
  gFloorServices.size(d);
  return d;
}

void FloorTwoBlocks(REALmemoryBlock mb, REALmemoryBlock dest, int64_t, int64_t, int64_t, int64_t) {
  gFloorServices.ptr(mb);
  gFloorServices.ptr(dest);
  gFloorServices.size(mb);
  gFloorServices.size(dest);
}

namespace {

// FloorTwoBlocks' calls, then a sample-width loop from one block to the other.
template <void (*kLoop)(const uint8_t*, uint8_t*, size_t)>
void TwoBlocksThen(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                   int64_t destinationOffset, int64_t count) {
  const auto* sp = static_cast<const uint8_t*>(gFloorServices.ptr(mb));
  auto* dp = static_cast<uint8_t*>(gFloorServices.ptr(dest));
  gFloorServices.size(mb);
  gFloorServices.size(dest);
  kLoop(sp + sourceOffset, dp + destinationOffset, static_cast<size_t>(count));
}

}  // namespace

void FloorNarrow(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                 int64_t destinationOffset, int64_t count, int64_t) {
  TwoBlocksThen<NarrowBy257>(mb, dest, sourceOffset, destinationOffset, count);
}

void FloorWiden(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                int64_t destinationOffset, int64_t count, int64_t) {
  TwoBlocksThen<WidenBy257>(mb, dest, sourceOffset, destinationOffset, count);
}

bool FloorEqual(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk,
                int64_t destOfs) {
  gFloorServices.size(mb);
  gFloorServices.size(destBlk);
  const auto* a = static_cast<const uint8_t*>(gFloorServices.ptr(mb));
  const auto* b = static_cast<const uint8_t*>(gFloorServices.ptr(destBlk));
  return std::memcmp(a + srcOfs, b + destOfs, static_cast<size_t>(numBytes)) == 0;
}

int64_t FloorBoth(REALmemoryBlock mb, int64_t, int64_t, int64_t) {
  const int64_t size = gFloorServices.size(mb);
  return gFloorServices.ptr(mb) == nullptr ? -1 : size;
}

int64_t FloorMemchr(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value) {
  gFloorServices.size(mb);
  const auto* p = static_cast<const uint8_t*>(gFloorServices.ptr(mb));
  const void* hit = std::memchr(p + offset, static_cast<int>(value), static_cast<size_t>(count));
  return hit == nullptr ? -1 : static_cast<const uint8_t*>(hit) - p;
}

bool FloorMin(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t, bool,
              int64_t offsetByte, int64_t lengthBytes) {
  gFloorServices.size(mb);
  auto* d = static_cast<uint8_t*>(gFloorServices.ptr(mb)) + offsetByte;
  const auto* a = static_cast<const uint8_t*>(firstMem);
  const auto* b = static_cast<const uint8_t*>(secondMem);
  for (size_t i = 0; i < static_cast<size_t>(lengthBytes); ++i) d[i] = a[i] < b[i] ? a[i] : b[i];
  return true;
}

REALmemoryBlock FloorXor(REALmemoryBlock s, REALmemoryBlock t, REALmemoryBlock d) {
  const int64_t n = gFloorServices.size(s);
  gFloorServices.size(t);
  gFloorServices.lock(reinterpret_cast<REALobject>(d));
  const auto* sp = static_cast<const uint8_t*>(gFloorServices.ptr(s));
  const auto* tp = static_cast<const uint8_t*>(gFloorServices.ptr(t));
  auto* dp = static_cast<uint8_t*>(gFloorServices.ptr(d));
  gFloorServices.size(d);
  XorLoop(sp, tp, dp, static_cast<size_t>(n));
  return d;
}

void FloorSwap32(REALmemoryBlock mb, int64_t offset, int64_t count) {
  gFloorServices.size(mb);
  auto* p = static_cast<uint8_t*>(gFloorServices.ptr(mb));
  BswapLoop32(p + offset, static_cast<size_t>(count));
}

}  // namespace jqxanchor
