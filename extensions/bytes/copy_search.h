// Copy, compare and search byte ranges.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT int64_t FindByteArray(REALmemoryBlock mb, REALarray values, int64_t startByteOffset);
JQX_UNTIL_BUILT bool BytesEqualJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk, int64_t destOfs);
JQX_UNTIL_BUILT bool BytesZeroJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes);
JQX_UNTIL_BUILT int64_t FindNotByteJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue);
JQX_UNTIL_BUILT int64_t FindByteJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue);
JQX_UNTIL_BUILT void copyBytes1(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t destOfs);
JQX_UNTIL_BUILT void copyBytes2(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk, int64_t destOfs);
JQX_UNTIL_BUILT void toMacPtr(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, void* destPtr);
JQX_UNTIL_BUILT void fromMacPtr(REALmemoryBlock mb, void* srcPtr, int64_t numBytes, int64_t destOfs);
JQX_UNTIL_BUILT void toMacHdl(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t destHandle);
JQX_UNTIL_BUILT void fromMacHdl(REALmemoryBlock mb, int64_t srcHandle, int64_t numBytes, int64_t destOfs);
JQX_UNTIL_BUILT int64_t findBytes1(REALmemoryBlock mb, int64_t srcOfs, int64_t maxBytes, REALstring target);
JQX_UNTIL_BUILT int64_t findBytes2(REALmemoryBlock mb, int64_t srcOfs, int64_t maxBytes, REALmemoryBlock target, int64_t targOfs, int64_t targLen);
