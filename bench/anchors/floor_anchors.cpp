// Methods with nothing in them but their host calls: each asks the host what
// the plugin's method asks, in the same order, through service pointers read
// from memory as the plugin reads its own, and touches no byte. No argument
// checks, no debug switch, no kernel. What one costs is the share of a call
// that the services take, and less than any method with that contract can
// cost on them.
#include "floor_anchors.h"

#include <algorithm>
#include <cstdint>

namespace jqxanchor {

FloorServices gFloorServices;

void FloorOneBlock(REALmemoryBlock mb, int64_t, int64_t) {
  gFloorServices.ptr(mb);
  gFloorServices.size(mb);
}

REALmemoryBlock FloorCombine(REALmemoryBlock s, REALmemoryBlock t, REALmemoryBlock d) {
  int64_t n = std::min(gFloorServices.size(s), gFloorServices.size(t));
  gFloorServices.lock(reinterpret_cast<REALobject>(d));
  gFloorServices.ptr(s);
  gFloorServices.ptr(t);
  gFloorServices.ptr(d);
  n = std::min(n, gFloorServices.size(d));
  benchmark_sink = n;
  return d;
}

void FloorTwoBlocks(REALmemoryBlock mb, REALmemoryBlock dest, int64_t, int64_t, int64_t, int64_t) {
  gFloorServices.ptr(mb);
  gFloorServices.ptr(dest);
  gFloorServices.size(mb);
  gFloorServices.size(dest);
}

}  // namespace jqxanchor
