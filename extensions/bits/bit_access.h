// Single-bit access; bit 0 is the top bit of byte 0.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

int64_t GetBitJQX(REALmemoryBlock mb, uint64_t bit);
bool IsBitSetJQX(REALmemoryBlock mb, uint64_t bit);
void SetBitJQX3(REALmemoryBlock mb, uint64_t bit, int64_t value);
void SetBitJQX2(REALmemoryBlock mb, uint64_t bit);
void SetBitJQXB(REALmemoryBlock mb, uint64_t bit, bool value);
void ClearBitJQX(REALmemoryBlock mb, uint64_t bit);
