// Every registered method once, in registration order: its function, the
// setter of its assigning form (nullptr for none) and its declaration.
// plugin/tables.cpp makes the definition tables of them, each row with the
// C++ signature of its functions beside the erased pointers; tests and tools
// expand the same lists to call any row with the types it was compiled with.
#pragma once

#include "classes/memory_block_jqx.h"
#include "extensions/bits/bit_access.h"
#include "extensions/bits/bitwise.h"
#include "extensions/bits/byte_order.h"
#include "extensions/bits/mirror.h"
#include "extensions/bytes/copy_search.h"
#include "extensions/bytes/fill_swap.h"
#include "extensions/bytes/slicing.h"
#include "extensions/numeric/minmax.h"
#include "extensions/numeric/pixels.h"
#include "extensions/numeric/sample_width.h"
#include "extensions/numeric/scaling.h"
#include "extensions/numeric/sweep_polar.h"
#include "frame/errors.h"
#include "frame/marshal.h"

// clang-format off

// The extension methods of MemoryBlock (memoryblockMethods).
#define JQX_MEMORYBLOCK_METHODS(X) \
  X(FindByteArray, nullptr, "FindByteJQX(values() as UInt8, StartByteOffset as Integer = 0) as Integer") \
  X(GetBitJQX, nullptr, "GetBitJQX(Bit as UInt64) as Integer") \
  X(IsBitSetJQX, nullptr, "IsBitSetJQX(Bit as UInt64) as Boolean") \
  X(SetBitJQX3, nullptr, "SetBitJQX(Bit as UInt64, Value as Integer)") \
  X(SetBitJQX2, nullptr, "SetBitJQX(Bit as UInt64)") \
  X(SetBitJQXB, nullptr, "SetBitJQX(Bit as UInt64, Value as Boolean)") \
  X(ClearBitJQX, nullptr, "ClearBitJQX(Bit as UInt64)") \
  X(Convert12BitTo8Bit, nullptr, "ConvertRGB12BitTo8BitJQX(Width as Integer)") \
  X(Calc3te, nullptr, "_Calc3te(Source1 as Integer, Source2 as Integer, Source3 as Integer, Source4 as Integer, Dest1 as Integer, Dest2 as Integer, Dest3 as Integer, Dest4 as Integer, Tolerance as double, offsetByte as Integer = 0, Length as integer = 0)") \
  X(Calc2teCMY, nullptr, "_Calc2teCMY(iByteMax as integer = 255, offsetByte as Integer = 0, Length as integer = 0, WithSum0 as boolean = true)") \
  X(Calc2teCMYK, nullptr, "_Calc2teCMYK(iByteMax as integer = 255, offsetByte as Integer = 0, Length as integer = 0, WithSum0 as boolean = true)") \
  X(CalcLogSweepTable, nullptr, "_CalcLogSweepTableJQX(offsetByte as Integer, Z as integer, lw1 as integer, lw2 as integer, T as double)") \
  X(ConvertPolarToCartesian, nullptr, "_ConvertPolarToCartesian(offsetByte as Integer, Z as integer, polarData as Memoryblock)") \
  X(ConvertCartesianToPolar, nullptr, "_ConvertCartesianToPolar(offsetByte as Integer, Z as integer, CartesianData as Memoryblock)") \
  X(MultiplyUInt16JQX, nullptr, "MultiplyUInt16JQX(Factor as double, offsetByte as Integer = 0, lengthBytes as integer = 0, MultiplyOnlyOver as Integer = -1)") \
  X(MultiplyUInt8JQX, nullptr, "MultiplyUInt8JQX(Factor as double, offsetByte as Integer = 0, lengthBytes as integer = 0, MultiplyOnlyOver as Integer = -1)") \
  X(MinJQX, nullptr, "MinJQX(firstMem as Ptr, secondMem as Ptr, BitSize as integer = 8, Signed as Boolean = false, offsetByte as Integer = 0, lengthBytes as integer = 0) as boolean") \
  X(MaxJQX, nullptr, "MaxJQX(firstMem as Ptr, secondMem as Ptr, BitSize as integer = 8, Signed as Boolean = false, offsetByte as Integer = 0, lengthBytes as integer = 0) as boolean") \
  X(MirrorBitsInBytesJQX, nullptr, "MirrorBitsInBytesJQX(offsetByte as Integer, lengthByte as integer)") \
  X(MirrorBytesJQX, nullptr, "MirrorBytesJQX(offsetByte as Integer = 0, lengthByte as integer = -1)") \
  X(MirrorBitsJQX, nullptr, "MirrorBitsJQX(offsetBit as Integer, lengthBit as integer)") \
  X(AddressJQX, nullptr, "AddressJQX(offset as Int64 = 0) as UInt64") \
  X(AddressPtrJQX, nullptr, "AddressPtrJQX(offset as Int64 = 0) as Ptr") \
  X(getOSType, setOSType, "OSTypeJQX(offset as Integer) as String") \
  X(getString, nullptr, "GetStringJQX(offset as Integer, numBytes as Integer) as String") \
  X(setString, nullptr, "SetStringJQX(str as String, offset as Integer)") \
  X(swapBytes, nullptr, "SwapBytesJQX(offset as Integer, numBytes as Integer)") \
  X(swapBytes16, nullptr, "SwapBytes16JQX(offset as Integer, numBytes as Integer)") \
  X(swapBytes32, nullptr, "SwapBytes32JQX(offset as Integer, numBytes as Integer)") \
  X(BytesEqualJQX, nullptr, "BytesEqualJQX(srcOfs as Integer, numBytes as Integer, destBlk as MemoryBlock, destOfs as Integer) as Boolean") \
  X(BytesZeroJQX, nullptr, "BytesZeroJQX(srcOfs as Integer, numBytes as Integer) as Boolean") \
  X(FindNotByteJQX, nullptr, "FindNotByteJQX(srcOfs as Integer, numBytes as Integer, byteValue as integer) as integer") \
  X(FindByteJQX, nullptr, "FindByteJQX(srcOfs as Integer, numBytes as Integer, byteValue as integer) as integer") \
  X(copyBytes1, nullptr, "CopyBytesJQX(srcOfs as Integer, numBytes as Integer, destOfs as Integer)") \
  X(copyBytes2, nullptr, "CopyBytesJQX(srcOfs as Integer, numBytes as Integer, destBlk as MemoryBlock, destOfs as Integer)") \
  X(toMacPtr, nullptr, "CopyBytesToMacPtrJQX(srcOfs as Integer, numBytes as Integer, destPtr as Ptr)") \
  X(fromMacPtr, nullptr, "CopyBytesFromMacPtrJQX(srcPtr as Ptr, numBytes as Integer, destOfs as Integer)") \
  X(toMacHdl, nullptr, "CopyBytesToMacHandleJQX(srcOfs as Integer, numBytes as Integer, destHandle as Integer)") \
  X(fromMacHdl, nullptr, "CopyBytesFromMacHandleJQX(srcHandle as Integer, numBytes as Integer, destOfs as Integer)") \
  X(findBytes1, nullptr, "FindStringJQX(srcOfs as Integer, maxBytes as Integer, target as String) as Integer") \
  X(findBytes2, nullptr, "FindBytesJQX(srcOfs as Integer, maxBytes as Integer, target as MemoryBlock, targOfs as Integer, targLen as Integer) as Integer") \
  X(getMid1, nullptr, "MidJQX(offset as integer) as Memoryblock") \
  X(getMid2, nullptr, "MidJQX(offset As Integer, length As Integer) as Memoryblock") \
  X(getLeft, nullptr, "LeftJQX(length as integer) as Memoryblock") \
  X(getRight, nullptr, "RightJQX(length As Integer) as Memoryblock") \
  X(getAppend, nullptr, "AppendJQX(other as Memoryblock) as Memoryblock") \
  X(fillbytes, nullptr, "FillBytesJQX(offset as integer, count as integer, value as integer)") \
  X(InvertBytesJQX, nullptr, "InvertBytesJQX(offset as integer, count as integer)") \
  X(CopyNthBytes, nullptr, "CopyNthBytesJQX(source as memoryblock, SourceOffsetBytes as integer, DestinationOffsetBytes as integer, ByteCount as integer, StepCount as integer, NumberOfSteps as integer) as boolean") \
  X(CopyNthBits, nullptr, "CopyNthBitsJQX(source as memoryblock, SourceOffsetBits as integer, DestinationOffsetBits as integer, BitCount as integer, StepCount as integer, NumberOfSteps as integer) as boolean") \
  X(ExpandBitsJQX, nullptr, "ExpandBitsJQX(dest as memoryblock, SourceByteCount as integer, LowValue as integer = 0, HighValue as integer = 255) as boolean") \
  X(CopyByteToUShortJQX, nullptr, "CopyByteToUShortJQX(dest as memoryblock, SourceOffset as integer, DestinationOffset as integer, ByteCount as integer, divisor as integer)") \
  X(CopyUShortToByteJQX, nullptr, "CopyUShortToByteJQX(dest as memoryblock, SourceOffset as integer, DestinationOffset as integer, ByteCount as integer, divisor as integer)") \
  X(ExtractBits64JQX, nullptr, "ExtractBitsJQX(Mask as integer, Dest as memoryblock=nil) as memoryblock") \
  X(AndBits64JQX, nullptr, "AndBitsJQX(Second as memoryblock, Dest as memoryblock=nil) as memoryblock") \
  X(AndBitsMask64JQX, nullptr, "AndBitsJQX(Second as memoryblock, Mask as integer, Dest as memoryblock=nil) as memoryblock") \
  X(BitwiseAndJQX, nullptr, "BitwiseAndJQX(Second as MemoryBlock, Dest as MemoryBlock = nil) as MemoryBlock") \
  X(BitwiseOrJQX, nullptr, "BitwiseOrJQX(Second as MemoryBlock, Dest as MemoryBlock = nil) as MemoryBlock") \
  X(BitwiseXOrJQX, nullptr, "BitwiseXOrJQX(Second as MemoryBlock, Dest as MemoryBlock = nil) as MemoryBlock") \
  X(memEndianS32_BtoN, nullptr, "EndianS32_BtoNJQX(offset as integer,count as integer)") \
  X(memEndianS32_BtoL, nullptr, "EndianS32_BtoLJQX(offset as integer,count as integer)") \
  X(memEndianS32_NtoB, nullptr, "EndianS32_NtoBJQX(offset as integer,count as integer)") \
  X(memEndianS32_NtoL, nullptr, "EndianS32_NtoLJQX(offset as integer,count as integer)") \
  X(memEndianS32_LtoN, nullptr, "EndianS32_LtoNJQX(offset as integer,count as integer)") \
  X(memEndianS32_LtoB, nullptr, "EndianS32_LtoBJQX(offset as integer,count as integer)") \
  X(memEndianU32_BtoN, nullptr, "EndianU32_BtoNJQX(offset as integer,count as integer)") \
  X(memEndianU32_BtoL, nullptr, "EndianU32_BtoLJQX(offset as integer,count as integer)") \
  X(memEndianU32_NtoB, nullptr, "EndianU32_NtoBJQX(offset as integer,count as integer)") \
  X(memEndianU32_NtoL, nullptr, "EndianU32_NtoLJQX(offset as integer,count as integer)") \
  X(memEndianU32_LtoN, nullptr, "EndianU32_LtoNJQX(offset as integer,count as integer)") \
  X(memEndianU32_LtoB, nullptr, "EndianU32_LtoBJQX(offset as integer,count as integer)") \
  X(memEndianS16_BtoN, nullptr, "EndianS16_BtoNJQX(offset as integer,count as integer)") \
  X(memEndianS16_BtoL, nullptr, "EndianS16_BtoLJQX(offset as integer,count as integer)") \
  X(memEndianS16_NtoB, nullptr, "EndianS16_NtoBJQX(offset as integer,count as integer)") \
  X(memEndianS16_NtoL, nullptr, "EndianS16_NtoLJQX(offset as integer,count as integer)") \
  X(memEndianS16_LtoN, nullptr, "EndianS16_LtoNJQX(offset as integer,count as integer)") \
  X(memEndianS16_LtoB, nullptr, "EndianS16_LtoBJQX(offset as integer,count as integer)") \
  X(memEndianU16_BtoN, nullptr, "EndianU16_BtoNJQX(offset as integer,count as integer)") \
  X(memEndianU16_BtoL, nullptr, "EndianU16_BtoLJQX(offset as integer,count as integer)") \
  X(memEndianU16_NtoB, nullptr, "EndianU16_NtoBJQX(offset as integer,count as integer)") \
  X(memEndianU16_NtoL, nullptr, "EndianU16_NtoLJQX(offset as integer,count as integer)") \
  X(memEndianU16_LtoN, nullptr, "EndianU16_LtoNJQX(offset as integer,count as integer)") \
  X(memEndianU16_LtoB, nullptr, "EndianU16_LtoBJQX(offset as integer,count as integer)") \
  X(memEndianSwap16, nullptr, "EndianSwap16JQX(offset as integer,count as integer)") \
  X(memEndianSwap32, nullptr, "EndianSwap32JQX(offset as integer,count as integer)")

// The global functions (globalsMethods).
#define JQX_GLOBAL_METHODS(X) \
  X(rbEndianS32_BtoN, nullptr, "EndianS32_BtoNJQX(n as Int32) as Int32") \
  X(rbEndianS32_BtoL, nullptr, "EndianS32_BtoLJQX(n as Int32) as Int32") \
  X(rbEndianS32_NtoB, nullptr, "EndianS32_NtoBJQX(n as Int32) as Int32") \
  X(rbEndianS32_NtoL, nullptr, "EndianS32_NtoLJQX(n as Int32) as Int32") \
  X(rbEndianS32_LtoN, nullptr, "EndianS32_LtoNJQX(n as Int32) as Int32") \
  X(rbEndianS32_LtoB, nullptr, "EndianS32_LtoBJQX(n as Int32) as Int32") \
  X(rbEndianU32_BtoN, nullptr, "EndianU32_BtoNJQX(n as UInt32) as UInt32") \
  X(rbEndianU32_BtoL, nullptr, "EndianU32_BtoLJQX(n as UInt32) as UInt32") \
  X(rbEndianU32_NtoB, nullptr, "EndianU32_NtoBJQX(n as UInt32) as UInt32") \
  X(rbEndianU32_NtoL, nullptr, "EndianU32_NtoLJQX(n as UInt32) as UInt32") \
  X(rbEndianU32_LtoN, nullptr, "EndianU32_LtoNJQX(n as UInt32) as UInt32") \
  X(rbEndianU32_LtoB, nullptr, "EndianU32_LtoBJQX(n as UInt32) as UInt32") \
  X(rbEndianS16_BtoN, nullptr, "EndianS16_BtoNJQX(n as Int16) as Int16") \
  X(rbEndianS16_BtoL, nullptr, "EndianS16_BtoLJQX(n as Int16) as Int16") \
  X(rbEndianS16_NtoB, nullptr, "EndianS16_NtoBJQX(n as Int16) as Int16") \
  X(rbEndianS16_NtoL, nullptr, "EndianS16_NtoLJQX(n as Int16) as Int16") \
  X(rbEndianS16_LtoN, nullptr, "EndianS16_LtoNJQX(n as Int16) as Int16") \
  X(rbEndianS16_LtoB, nullptr, "EndianS16_LtoBJQX(n as Int16) as Int16") \
  X(rbEndianU16_BtoN, nullptr, "EndianU16_BtoNJQX(n as UInt16) as UInt16") \
  X(rbEndianU16_BtoL, nullptr, "EndianU16_BtoLJQX(n as UInt16) as UInt16") \
  X(rbEndianU16_NtoB, nullptr, "EndianU16_NtoBJQX(n as UInt16) as UInt16") \
  X(rbEndianU16_NtoL, nullptr, "EndianU16_NtoLJQX(n as UInt16) as UInt16") \
  X(rbEndianU16_LtoN, nullptr, "EndianU16_LtoNJQX(n as UInt16) as UInt16") \
  X(rbEndianU16_LtoB, nullptr, "EndianU16_LtoBJQX(n as UInt16) as UInt16") \
  X(rbEndianSwap16, nullptr, "EndianSwap16JQX(n as UInt16) as UInt16") \
  X(rbEndianSwap32, nullptr, "EndianSwap32JQX(n as UInt32) as UInt32") \
  X(newMemoryblockPtr, nullptr, "NewMemoryBlockFromPtrJQX(ptr as integer) as MemoryBlock") \
  X(newMemoryblockPtrCopy, nullptr, "NewMemoryBlockWithBytesJQX(Data as Ptr, size as Integer) as MemoryBlock")

// The methods of MemoryBlockJQX (MemMethods).
#define JQX_CLASS_METHODS(X) \
  X(Resize, nullptr, "Resize(Size as Int64) as boolean") \
  X(MemClose, nullptr, "Close") \
  X(CreateMem, nullptr, "Create(size as Int64) as boolean") \
  X(Constructor, nullptr, "Constructor") \
  X(ConstructorSize, nullptr, "Constructor(Size as Int64)") \
  X(ConstructorMem, nullptr, "Constructor(Mem as MemoryBlock)") \
  X(ConstructorMemSize, nullptr, "Constructor(Mem as MemoryBlock, Size as Int64, Offset as Int64 = 0)") \
  X(ConstructorStr, nullptr, "Constructor(Str as String)") \
  X(ConstructorStrSize, nullptr, "Constructor(Str as String, Size as Int64, Offset as Int64 = 0)")

// The read-only properties of MemoryBlockJQX (MemProperties): name, type, getter.
#define JQX_CLASS_PROPERTIES(X) \
  X("Address", "Int64", GetAddress) \
  X("Size", "Int64", GetSize) \
  X("Memory", "MemoryBlock", GetMemory)

// clang-format on
