// Sample-width conversion: 16-bit samples to bytes and back, 12-bit to 8-bit.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

void Convert12BitTo8Bit(REALmemoryBlock mb, int64_t width);
void CopyByteToUShortJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                         int64_t destinationOffset, int64_t byteCount, int64_t divisor);
void CopyUShortToByteJQX(REALmemoryBlock mb, REALmemoryBlock dest, int64_t sourceOffset,
                         int64_t destinationOffset, int64_t byteCount, int64_t divisor);
