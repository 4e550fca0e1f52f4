// Scaling unsigned 8- and 16-bit elements by a factor, with saturation.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

void MultiplyUInt16JQX(REALmemoryBlock mb, double factor, int64_t offsetByte, int64_t lengthBytes,
                       int64_t multiplyOnlyOver);
void MultiplyUInt8JQX(REALmemoryBlock mb, double factor, int64_t offsetByte, int64_t lengthBytes,
                      int64_t multiplyOnlyOver);
