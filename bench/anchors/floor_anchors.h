// Stand-ins for three kinds of method with only their calls of the host's
// services (floor_anchors.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/plugin_sdk.h"

namespace jqxanchor {

struct FloorServices {
  void* (*ptr)(REALmemoryBlock);
  int64_t (*size)(REALmemoryBlock);
  void (*lock)(REALobject);
};
extern FloorServices gFloorServices;

// A one-block method of (offset, count), SwapBytesJQX say: the address,
// then the size.
void FloorOneBlock(REALmemoryBlock mb, int64_t offset, int64_t count);
// The same, then the reversal by std::reverse.
void FloorReverse(REALmemoryBlock mb, int64_t offset, int64_t count);
// The bitwise family with Dest passed: both sizes, the reference on Dest,
// the three addresses, Dest's size; returns Dest.
REALmemoryBlock FloorCombine(REALmemoryBlock s, REALmemoryBlock t, REALmemoryBlock d);
// The sample-width copies: both addresses, then both sizes.
void FloorTwoBlocks(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                    int64_t destinationOffset, int64_t count, int64_t divisor);
// The same, then the plain loop narrowing by 257.
void FloorNarrow(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                 int64_t destinationOffset, int64_t count, int64_t divisor);

// The anchors the ".loop" forms call.
void ReverseStd(uint8_t* p, size_t n);
void NarrowBy257(const uint8_t* src, uint8_t* dst, size_t count);

}  // namespace jqxanchor
