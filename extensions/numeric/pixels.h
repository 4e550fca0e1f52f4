// The _Calc methods on pixels of four bytes: a key colour replaced within a
// tolerance, and channel sums.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

// Each method raises on a nil receiver or a negative offset before it looks at any pixel and
// rewrites the block in place; the sum methods change only each pixel's fourth byte.
void Calc3te(REALmemoryBlock mb, int64_t source1, int64_t source2, int64_t source3, int64_t source4,
             int64_t dest1, int64_t dest2, int64_t dest3, int64_t dest4, double tolerance,
             int64_t offsetByte, int64_t length);
void Calc2teCMY(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
                bool withSum0);
void Calc2teCMYK(REALmemoryBlock mb, int64_t iByteMax, int64_t offsetByte, int64_t length,
                 bool withSum0);
