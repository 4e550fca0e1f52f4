// Bitwise combination of whole blocks into a passed or new destination.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT REALmemoryBlock ExtractBits64JQX(REALmemoryBlock mb, int64_t mask, REALmemoryBlock dest);
JQX_UNTIL_BUILT REALmemoryBlock AndBits64JQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
JQX_UNTIL_BUILT REALmemoryBlock AndBitsMask64JQX(REALmemoryBlock mb, REALmemoryBlock second, int64_t mask, REALmemoryBlock dest);
JQX_UNTIL_BUILT REALmemoryBlock BitwiseAndJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
JQX_UNTIL_BUILT REALmemoryBlock BitwiseOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
JQX_UNTIL_BUILT REALmemoryBlock BitwiseXOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
