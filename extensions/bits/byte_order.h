// Byte-order conversion of single values (globals) and of ranges in place.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

// Scalar form: the value with its bytes reversed, or unchanged.
int32_t rbEndianS32_BtoN(int32_t n);
// Where the bytes are reversed, bit 7 of the input becomes the sign bit: 128 (0x00000080) turns
// into 0x80000000, which is -2147483648.
int32_t rbEndianS32_BtoL(int32_t n);
int32_t rbEndianS32_NtoB(int32_t n);
int32_t rbEndianS32_NtoL(int32_t n);
int32_t rbEndianS32_LtoN(int32_t n);
int32_t rbEndianS32_LtoB(int32_t n);
// Reversal gives the same bit pattern as in the signed form, but 0x80000000 reads here as
// 2147483648.
uint32_t rbEndianU32_BtoN(uint32_t n);
uint32_t rbEndianU32_BtoL(uint32_t n);
uint32_t rbEndianU32_NtoB(uint32_t n);
uint32_t rbEndianU32_NtoL(uint32_t n);
uint32_t rbEndianU32_LtoN(uint32_t n);
uint32_t rbEndianU32_LtoB(uint32_t n);
// A wider argument is narrowed to 16 bits before the call, so 0x12345678 arrives as 0x5678 and its
// upper half is lost.
int16_t rbEndianS16_BtoN(int16_t n);
int16_t rbEndianS16_BtoL(int16_t n);
int16_t rbEndianS16_NtoB(int16_t n);
int16_t rbEndianS16_NtoL(int16_t n);
int16_t rbEndianS16_LtoN(int16_t n);
int16_t rbEndianS16_LtoB(int16_t n);
uint16_t rbEndianU16_BtoN(uint16_t n);
uint16_t rbEndianU16_BtoL(uint16_t n);
uint16_t rbEndianU16_NtoB(uint16_t n);
uint16_t rbEndianU16_NtoL(uint16_t n);
uint16_t rbEndianU16_LtoN(uint16_t n);
uint16_t rbEndianU16_LtoB(uint16_t n);
// 0x1234 gives 0x3412; a second swap restores the value.
uint16_t rbEndianSwap16(uint16_t n);
// Reverses all four bytes, not each half: 0x12345678 gives 0x78563412, while swapping 16-bit
// halves separately would give 0x34127856.
uint32_t rbEndianSwap32(uint32_t n);

// In-place form: `count` elements from byte `offset`.
void memEndianS32_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
// The offset is in bytes but the count is in 4-byte elements: offset 2 with count 3 covers bytes 2
// to 13.
void memEndianS32_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS32_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS32_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS32_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS32_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU32_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU32_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU32_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU32_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU32_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU32_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
// Elements are 2 bytes wide here, so offset 2 with count 3 covers bytes 2 to 7.
void memEndianS16_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS16_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS16_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS16_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS16_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianS16_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU16_BtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU16_BtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU16_NtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU16_NtoL(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU16_LtoN(REALmemoryBlock mb, int64_t offset, int64_t count);
void memEndianU16_LtoB(REALmemoryBlock mb, int64_t offset, int64_t count);
// With count 2, the bytes 12 34 56 78 become 34 12 78 56.
void memEndianSwap16(REALmemoryBlock mb, int64_t offset, int64_t count);
// With count 1, the bytes 12 34 56 78 become 78 56 34 12.
void memEndianSwap32(REALmemoryBlock mb, int64_t offset, int64_t count);
