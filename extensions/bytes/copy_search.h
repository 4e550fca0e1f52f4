// Copy, compare and search byte ranges.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

// The result counts from the start of the block, not from startByteOffset; an empty array gives
// -1.
int64_t FindByteArray(REALmemoryBlock mb, REALarray values, int64_t startByteOffset);
bool BytesEqualJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk,
                   int64_t destOfs);
bool BytesZeroJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes);
int64_t FindNotByteJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue);
// Just the low 8 bits of byteValue count, so 321 finds 65; a numBytes of 0 or less gives -1
// without raising.
int64_t FindByteJQX(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t byteValue);
void copyBytes1(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t destOfs);
void copyBytes2(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, REALmemoryBlock destBlk,
                int64_t destOfs);
void toMacPtr(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, void* destPtr);
void fromMacPtr(REALmemoryBlock mb, void* srcPtr, int64_t numBytes, int64_t destOfs);
// A zero handle, or a null pointer read through it, copies nothing.
void toMacHdl(REALmemoryBlock mb, int64_t srcOfs, int64_t numBytes, int64_t destHandle);
void fromMacHdl(REALmemoryBlock mb, int64_t srcHandle, int64_t numBytes, int64_t destOfs);
int64_t findBytes1(REALmemoryBlock mb, int64_t srcOfs, int64_t maxBytes, REALstring target);
// A targLen of 0 or less takes the rest of the target: size 10 with targOfs 4 gives 6 bytes. A
// target of unknown size needs a positive targLen, else -2.
int64_t findBytes2(REALmemoryBlock mb, int64_t srcOfs, int64_t maxBytes, REALmemoryBlock target,
                   int64_t targOfs, int64_t targLen);
