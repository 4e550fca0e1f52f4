// Element-wise minimum and maximum of two raw arrays into the receiver.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

bool MinJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes);
bool MaxJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned,
            int64_t offsetByte, int64_t lengthBytes);
