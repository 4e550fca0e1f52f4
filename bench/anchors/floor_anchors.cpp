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

void FloorNarrow(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                 int64_t destinationOffset, int64_t count, int64_t) {
  const auto* sp = static_cast<const uint8_t*>(gFloorServices.ptr(mb));
  auto* dp = static_cast<uint8_t*>(gFloorServices.ptr(dest));
  gFloorServices.size(mb);
  gFloorServices.size(dest);
  NarrowBy257(sp + sourceOffset, dp + destinationOffset, static_cast<size_t>(count));
}

}  // namespace jqxanchor
