// Fill, invert and byte swapping in place.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT void swapBytes(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
JQX_UNTIL_BUILT void swapBytes16(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
JQX_UNTIL_BUILT void swapBytes32(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
JQX_UNTIL_BUILT void fillbytes(REALmemoryBlock mb, int64_t offset, int64_t count, int64_t value);
JQX_UNTIL_BUILT void InvertBytesJQX(REALmemoryBlock mb, int64_t offset, int64_t count);
