// Single-bit access; bit 0 is the top bit of byte 0.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT int64_t GetBitJQX(REALmemoryBlock mb, uint64_t bit);
JQX_UNTIL_BUILT bool IsBitSetJQX(REALmemoryBlock mb, uint64_t bit);
JQX_UNTIL_BUILT void SetBitJQX3(REALmemoryBlock mb, uint64_t bit, int64_t value);
JQX_UNTIL_BUILT void SetBitJQX2(REALmemoryBlock mb, uint64_t bit);
JQX_UNTIL_BUILT void SetBitJQXB(REALmemoryBlock mb, uint64_t bit, bool value);
JQX_UNTIL_BUILT void ClearBitJQX(REALmemoryBlock mb, uint64_t bit);
