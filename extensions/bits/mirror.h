// Mirroring bits and bytes, strided copies and bit expansion.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

void MirrorBitsInBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte);
void MirrorBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte);
void MirrorBitsJQX(REALmemoryBlock mb, int64_t offsetBit, int64_t lengthBit);
// stepCount is the distance between group starts; 0 repeats one group and a negative value walks
// backwards.
bool CopyNthBytes(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBytes,
                  int64_t destinationOffsetBytes, int64_t byteCount, int64_t stepCount,
                  int64_t numberOfSteps);
// Here stepCount is the gap after each group: bitCount 3 with stepCount 5 starts groups 8 bits
// apart.
bool CopyNthBits(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBits,
                 int64_t destinationOffsetBits, int64_t bitCount, int64_t stepCount,
                 int64_t numberOfSteps);
// Nil blocks return false without raising. Given room, 5 source bytes round up to 8 and fill 64.
bool ExpandBitsJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceByteCount,
                   int64_t lowValue, int64_t highValue);
