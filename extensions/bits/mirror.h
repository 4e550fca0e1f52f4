// Mirroring bits and bytes, strided copies and bit expansion.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT void MirrorBitsInBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte);
JQX_UNTIL_BUILT void MirrorBytesJQX(REALmemoryBlock mb, int64_t offsetByte, int64_t lengthByte);
JQX_UNTIL_BUILT void MirrorBitsJQX(REALmemoryBlock mb, int64_t offsetBit, int64_t lengthBit);
JQX_UNTIL_BUILT bool CopyNthBytes(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBytes, int64_t destinationOffsetBytes, int64_t byteCount, int64_t stepCount, int64_t numberOfSteps);
JQX_UNTIL_BUILT bool CopyNthBits(REALmemoryBlock mb, REALmemoryBlock source, int64_t sourceOffsetBits, int64_t destinationOffsetBits, int64_t bitCount, int64_t stepCount, int64_t numberOfSteps);
JQX_UNTIL_BUILT bool ExpandBitsJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceByteCount, int64_t lowValue, int64_t highValue);
