// Element-wise minimum and maximum of two raw arrays into the receiver.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT bool MinJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned, int64_t offsetByte, int64_t lengthBytes);
JQX_UNTIL_BUILT bool MaxJQX(REALmemoryBlock mb, void* firstMem, void* secondMem, int64_t bitSize, bool isSigned, int64_t offsetByte, int64_t lengthBytes);
