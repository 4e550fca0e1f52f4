// Stand-ins for kinds of method with only their calls of the host's services
// (floor_anchors.cpp), and the same calls before the plain loop of a rule.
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

// A one-block method whose answer needs both calls, FindByteJQX say: the
// size, then the address; returns what depends on both, so neither call can
// be the last one (FloorOneBlock's second call is a tail jump).
int64_t FloorBoth(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value);
// The same, then glibc's memchr over the range: the least a byte scan can
// cost on these services with glibc's own loop for the level.
int64_t FloorMemchr(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value);
// MinJQX's calls (the receiver's size, then its address), then the plain
// loop of the unsigned byte minimum.
bool FloorMin(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
              int64_t offsetByte, int64_t lengthBytes);
// FloorCombine's calls, then the plain exclusive-or loop.
REALmemoryBlock FloorXor(REALmemoryBlock s, REALmemoryBlock t, REALmemoryBlock d);
// The in-place byte order's calls (the size, then the address), then the
// plain loop of the 32-bit swap over count words.
void FloorSwap32(REALmemoryBlock mb, int64_t offset, int64_t count);

// The same calls as FloorTwoBlocks, then the plain loop widening by 257.
void FloorWiden(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                int64_t destinationOffset, int64_t count, int64_t divisor);
// BytesEqualJQX's calls (both sizes, then both addresses), then glibc's
// memcmp.
bool FloorEqual(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk,
                int64_t destOfs);

// The anchors the ".loop" forms call.
void ReverseStd(uint8_t* p, size_t n);
void NarrowBy257(const uint8_t* src, uint8_t* dst, size_t count);
void WidenBy257(const uint8_t* src, uint8_t* dst, size_t count);
void XorLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n);
void BswapLoop32(uint8_t* p, size_t count);

}  // namespace jqxanchor
