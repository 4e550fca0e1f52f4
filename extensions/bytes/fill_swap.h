// Fill, invert and byte swapping in place.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

void swapBytes(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
void swapBytes16(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
void swapBytes32(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
// A count of zero or less fills to the end of a block of known size; the other methods here then
// change nothing.
void fillbytes(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value);
void InvertBytesJQX(REALmemoryBlock mb, int64_t offset, int64_t count);
