// Every registration of the plugin, one row a line, in registration order.
#include "plugin/tables.h"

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
#include "plugin/errors.h"
#include "plugin/marshal.h"

// Turns a function into the untyped pointer that the rows hold. The cast drops the signature, so
// the compiler does not compare a C++ parameter list with the declaration text beside it: a change
// to one must be made by hand in the other. A cast to REALproc also cannot choose among C++
// overloads, so each host overload has a C++ name of its own: SetBitJQX3, SetBitJQX2 and
// SetBitJQXB stand behind three SetBitJQX declarations that differ only in their parameters. A
// function marked JQX_UNTIL_BUILT that has no definition yet yields a nil pointer here.
#define FN(f) reinterpret_cast<REALproc>(&(f))

// clang-format off
REALmethodDefinition memoryblockMethods[] = {
    {FN(FindByteArray), nullptr, "FindByteJQX(values() as UInt8, StartByteOffset as Integer = 0) as Integer", 4, 0, nullptr},
    {FN(GetBitJQX), nullptr, "GetBitJQX(Bit as UInt64) as Integer", 4, 0, nullptr},
    {FN(IsBitSetJQX), nullptr, "IsBitSetJQX(Bit as UInt64) as Boolean", 4, 0, nullptr},
    {FN(SetBitJQX3), nullptr, "SetBitJQX(Bit as UInt64, Value as Integer)", 4, 0, nullptr},
    {FN(SetBitJQX2), nullptr, "SetBitJQX(Bit as UInt64)", 4, 0, nullptr},
    {FN(SetBitJQXB), nullptr, "SetBitJQX(Bit as UInt64, Value as Boolean)", 4, 0, nullptr},
    {FN(ClearBitJQX), nullptr, "ClearBitJQX(Bit as UInt64)", 4, 0, nullptr},
    {FN(Convert12BitTo8Bit), nullptr, "ConvertRGB12BitTo8BitJQX(Width as Integer)", 4, 0, nullptr},
    {FN(Calc3te), nullptr, "_Calc3te(Source1 as Integer, Source2 as Integer, Source3 as Integer, Source4 as Integer, Dest1 as Integer, Dest2 as Integer, Dest3 as Integer, Dest4 as Integer, Tolerance as double, offsetByte as Integer = 0, Length as integer = 0)", 4, 0, nullptr},
    {FN(Calc2teCMY), nullptr, "_Calc2teCMY(iByteMax as integer = 255, offsetByte as Integer = 0, Length as integer = 0, WithSum0 as boolean = true)", 4, 0, nullptr},
    {FN(Calc2teCMYK), nullptr, "_Calc2teCMYK(iByteMax as integer = 255, offsetByte as Integer = 0, Length as integer = 0, WithSum0 as boolean = true)", 4, 0, nullptr},
    {FN(CalcLogSweepTable), nullptr, "_CalcLogSweepTableJQX(offsetByte as Integer, Z as integer, lw1 as integer, lw2 as integer, T as double)", 4, 0, nullptr},
    {FN(ConvertPolarToCartesian), nullptr, "_ConvertPolarToCartesian(offsetByte as Integer, Z as integer, polarData as Memoryblock)", 4, 0, nullptr},
    {FN(ConvertCartesianToPolar), nullptr, "_ConvertCartesianToPolar(offsetByte as Integer, Z as integer, CartesianData as Memoryblock)", 4, 0, nullptr},
    {FN(MultiplyUInt16JQX), nullptr, "MultiplyUInt16JQX(Factor as double, offsetByte as Integer = 0, lengthBytes as integer = 0, MultiplyOnlyOver as Integer = -1)", 4, 0, nullptr},
    {FN(MultiplyUInt8JQX), nullptr, "MultiplyUInt8JQX(Factor as double, offsetByte as Integer = 0, lengthBytes as integer = 0, MultiplyOnlyOver as Integer = -1)", 4, 0, nullptr},
    {FN(MinJQX), nullptr, "MinJQX(firstMem as Ptr, secondMem as Ptr, BitSize as integer = 8, Signed as Boolean = false, offsetByte as Integer = 0, lengthBytes as integer = 0) as boolean", 4, 0, nullptr},
    {FN(MaxJQX), nullptr, "MaxJQX(firstMem as Ptr, secondMem as Ptr, BitSize as integer = 8, Signed as Boolean = false, offsetByte as Integer = 0, lengthBytes as integer = 0) as boolean", 4, 0, nullptr},
    {FN(MirrorBitsInBytesJQX), nullptr, "MirrorBitsInBytesJQX(offsetByte as Integer, lengthByte as integer)", 4, 0, nullptr},
    {FN(MirrorBytesJQX), nullptr, "MirrorBytesJQX(offsetByte as Integer = 0, lengthByte as integer = -1)", 4, 0, nullptr},
    {FN(MirrorBitsJQX), nullptr, "MirrorBitsJQX(offsetBit as Integer, lengthBit as integer)", 4, 0, nullptr},
    {FN(AddressJQX), nullptr, "AddressJQX(offset as Int64 = 0) as UInt64", 4, 0, nullptr},
    {FN(AddressPtrJQX), nullptr, "AddressPtrJQX(offset as Int64 = 0) as Ptr", 4, 0, nullptr},
    {FN(getOSType), FN(setOSType), "OSTypeJQX(offset as Integer) as String", 4, 0, nullptr},
    {FN(getString), nullptr, "GetStringJQX(offset as Integer, numBytes as Integer) as String", 4, 0, nullptr},
    {FN(setString), nullptr, "SetStringJQX(str as String, offset as Integer)", 4, 0, nullptr},
    {FN(swapBytes), nullptr, "SwapBytesJQX(offset as Integer, numBytes as Integer)", 4, 0, nullptr},
    {FN(swapBytes16), nullptr, "SwapBytes16JQX(offset as Integer, numBytes as Integer)", 4, 0, nullptr},
    {FN(swapBytes32), nullptr, "SwapBytes32JQX(offset as Integer, numBytes as Integer)", 4, 0, nullptr},
    {FN(BytesEqualJQX), nullptr, "BytesEqualJQX(srcOfs as Integer, numBytes as Integer, destBlk as MemoryBlock, destOfs as Integer) as Boolean", 4, 0, nullptr},
    {FN(BytesZeroJQX), nullptr, "BytesZeroJQX(srcOfs as Integer, numBytes as Integer) as Boolean", 4, 0, nullptr},
    {FN(FindNotByteJQX), nullptr, "FindNotByteJQX(srcOfs as Integer, numBytes as Integer, byteValue as integer) as integer", 4, 0, nullptr},
    {FN(FindByteJQX), nullptr, "FindByteJQX(srcOfs as Integer, numBytes as Integer, byteValue as integer) as integer", 4, 0, nullptr},
    {FN(copyBytes1), nullptr, "CopyBytesJQX(srcOfs as Integer, numBytes as Integer, destOfs as Integer)", 4, 0, nullptr},
    {FN(copyBytes2), nullptr, "CopyBytesJQX(srcOfs as Integer, numBytes as Integer, destBlk as MemoryBlock, destOfs as Integer)", 4, 0, nullptr},
    {FN(toMacPtr), nullptr, "CopyBytesToMacPtrJQX(srcOfs as Integer, numBytes as Integer, destPtr as Ptr)", 4, 0, nullptr},
    {FN(fromMacPtr), nullptr, "CopyBytesFromMacPtrJQX(srcPtr as Ptr, numBytes as Integer, destOfs as Integer)", 4, 0, nullptr},
    {FN(toMacHdl), nullptr, "CopyBytesToMacHandleJQX(srcOfs as Integer, numBytes as Integer, destHandle as Integer)", 4, 0, nullptr},
    {FN(fromMacHdl), nullptr, "CopyBytesFromMacHandleJQX(srcHandle as Integer, numBytes as Integer, destOfs as Integer)", 4, 0, nullptr},
    {FN(findBytes1), nullptr, "FindStringJQX(srcOfs as Integer, maxBytes as Integer, target as String) as Integer", 4, 0, nullptr},
    {FN(findBytes2), nullptr, "FindBytesJQX(srcOfs as Integer, maxBytes as Integer, target as MemoryBlock, targOfs as Integer, targLen as Integer) as Integer", 4, 0, nullptr},
    {FN(getMid1), nullptr, "MidJQX(offset as integer) as Memoryblock", 4, 0, nullptr},
    {FN(getMid2), nullptr, "MidJQX(offset As Integer, length As Integer) as Memoryblock", 4, 0, nullptr},
    {FN(getLeft), nullptr, "LeftJQX(length as integer) as Memoryblock", 4, 0, nullptr},
    {FN(getRight), nullptr, "RightJQX(length As Integer) as Memoryblock", 4, 0, nullptr},
    {FN(getAppend), nullptr, "AppendJQX(other as Memoryblock) as Memoryblock", 4, 0, nullptr},
    {FN(fillbytes), nullptr, "FillBytesJQX(offset as integer, count as integer, value as integer)", 4, 0, nullptr},
    {FN(InvertBytesJQX), nullptr, "InvertBytesJQX(offset as integer, count as integer)", 4, 0, nullptr},
    {FN(CopyNthBytes), nullptr, "CopyNthBytesJQX(source as memoryblock, SourceOffsetBytes as integer, DestinationOffsetBytes as integer, ByteCount as integer, StepCount as integer, NumberOfSteps as integer) as boolean", 4, 0, nullptr},
    {FN(CopyNthBits), nullptr, "CopyNthBitsJQX(source as memoryblock, SourceOffsetBits as integer, DestinationOffsetBits as integer, BitCount as integer, StepCount as integer, NumberOfSteps as integer) as boolean", 4, 0, nullptr},
    {FN(ExpandBitsJQX), nullptr, "ExpandBitsJQX(dest as memoryblock, SourceByteCount as integer, LowValue as integer = 0, HighValue as integer = 255) as boolean", 4, 0, nullptr},
    {FN(CopyByteToUShortJQX), nullptr, "CopyByteToUShortJQX(dest as memoryblock, SourceOffset as integer, DestinationOffset as integer, ByteCount as integer, divisor as integer)", 4, 0, nullptr},
    {FN(CopyUShortToByteJQX), nullptr, "CopyUShortToByteJQX(dest as memoryblock, SourceOffset as integer, DestinationOffset as integer, ByteCount as integer, divisor as integer)", 4, 0, nullptr},
    {FN(ExtractBits64JQX), nullptr, "ExtractBitsJQX(Mask as integer, Dest as memoryblock=nil) as memoryblock", 4, 0, nullptr},
    {FN(AndBits64JQX), nullptr, "AndBitsJQX(Second as memoryblock, Dest as memoryblock=nil) as memoryblock", 4, 0, nullptr},
    {FN(AndBitsMask64JQX), nullptr, "AndBitsJQX(Second as memoryblock, Mask as integer, Dest as memoryblock=nil) as memoryblock", 4, 0, nullptr},
    {FN(BitwiseAndJQX), nullptr, "BitwiseAndJQX(Second as MemoryBlock, Dest as MemoryBlock = nil) as MemoryBlock", 4, 0, nullptr},
    {FN(BitwiseOrJQX), nullptr, "BitwiseOrJQX(Second as MemoryBlock, Dest as MemoryBlock = nil) as MemoryBlock", 4, 0, nullptr},
    {FN(BitwiseXOrJQX), nullptr, "BitwiseXOrJQX(Second as MemoryBlock, Dest as MemoryBlock = nil) as MemoryBlock", 4, 0, nullptr},
    {FN(memEndianS32_BtoN), nullptr, "EndianS32_BtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS32_BtoL), nullptr, "EndianS32_BtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS32_NtoB), nullptr, "EndianS32_NtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS32_NtoL), nullptr, "EndianS32_NtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS32_LtoN), nullptr, "EndianS32_LtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS32_LtoB), nullptr, "EndianS32_LtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU32_BtoN), nullptr, "EndianU32_BtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU32_BtoL), nullptr, "EndianU32_BtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU32_NtoB), nullptr, "EndianU32_NtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU32_NtoL), nullptr, "EndianU32_NtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU32_LtoN), nullptr, "EndianU32_LtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU32_LtoB), nullptr, "EndianU32_LtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS16_BtoN), nullptr, "EndianS16_BtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS16_BtoL), nullptr, "EndianS16_BtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS16_NtoB), nullptr, "EndianS16_NtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS16_NtoL), nullptr, "EndianS16_NtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS16_LtoN), nullptr, "EndianS16_LtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianS16_LtoB), nullptr, "EndianS16_LtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU16_BtoN), nullptr, "EndianU16_BtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU16_BtoL), nullptr, "EndianU16_BtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU16_NtoB), nullptr, "EndianU16_NtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU16_NtoL), nullptr, "EndianU16_NtoLJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU16_LtoN), nullptr, "EndianU16_LtoNJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianU16_LtoB), nullptr, "EndianU16_LtoBJQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianSwap16), nullptr, "EndianSwap16JQX(offset as integer,count as integer)", 4, 0, nullptr},
    {FN(memEndianSwap32), nullptr, "EndianSwap32JQX(offset as integer,count as integer)", 4, 0, nullptr},
};
// Taken from the array itself, so a new row is counted without a second edit; the table above has
// 85 rows and gives 85. The division has to happen in this file, because tables.h declares the
// array without a bound and sizeof does not compile on such a type. A const at namespace scope is
// private to its file by default in C++; the extern declaration in tables.h, included at the top,
// is what lets other files link to this one.
const size_t kMemoryblockMethodCount = sizeof(memoryblockMethods) / sizeof(memoryblockMethods[0]);

// Functions called without a receiver. The byte order rows reuse the host names of the extension
// methods above, but work on one value: memEndianS32_BtoN takes an offset and a count within a
// block, while rbEndianS32_BtoN takes an Int32 and returns an Int32. When a conversion is added or
// renamed, both tables need the same edit to stay in step. The width in each declaration must
// match the C++ function, for instance UInt16 for rbEndianSwap16 and UInt32 for rbEndianSwap32.
// The array is not const, since FixFlags corrects flag words in place.
REALmethodDefinition globalsMethods[] = {
    {FN(rbEndianS32_BtoN), nullptr, "EndianS32_BtoNJQX(n as Int32) as Int32", 4, 0, nullptr},
    {FN(rbEndianS32_BtoL), nullptr, "EndianS32_BtoLJQX(n as Int32) as Int32", 4, 0, nullptr},
    {FN(rbEndianS32_NtoB), nullptr, "EndianS32_NtoBJQX(n as Int32) as Int32", 4, 0, nullptr},
    {FN(rbEndianS32_NtoL), nullptr, "EndianS32_NtoLJQX(n as Int32) as Int32", 4, 0, nullptr},
    {FN(rbEndianS32_LtoN), nullptr, "EndianS32_LtoNJQX(n as Int32) as Int32", 4, 0, nullptr},
    {FN(rbEndianS32_LtoB), nullptr, "EndianS32_LtoBJQX(n as Int32) as Int32", 4, 0, nullptr},
    {FN(rbEndianU32_BtoN), nullptr, "EndianU32_BtoNJQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(rbEndianU32_BtoL), nullptr, "EndianU32_BtoLJQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(rbEndianU32_NtoB), nullptr, "EndianU32_NtoBJQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(rbEndianU32_NtoL), nullptr, "EndianU32_NtoLJQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(rbEndianU32_LtoN), nullptr, "EndianU32_LtoNJQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(rbEndianU32_LtoB), nullptr, "EndianU32_LtoBJQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(rbEndianS16_BtoN), nullptr, "EndianS16_BtoNJQX(n as Int16) as Int16", 4, 0, nullptr},
    {FN(rbEndianS16_BtoL), nullptr, "EndianS16_BtoLJQX(n as Int16) as Int16", 4, 0, nullptr},
    {FN(rbEndianS16_NtoB), nullptr, "EndianS16_NtoBJQX(n as Int16) as Int16", 4, 0, nullptr},
    {FN(rbEndianS16_NtoL), nullptr, "EndianS16_NtoLJQX(n as Int16) as Int16", 4, 0, nullptr},
    {FN(rbEndianS16_LtoN), nullptr, "EndianS16_LtoNJQX(n as Int16) as Int16", 4, 0, nullptr},
    {FN(rbEndianS16_LtoB), nullptr, "EndianS16_LtoBJQX(n as Int16) as Int16", 4, 0, nullptr},
    {FN(rbEndianU16_BtoN), nullptr, "EndianU16_BtoNJQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianU16_BtoL), nullptr, "EndianU16_BtoLJQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianU16_NtoB), nullptr, "EndianU16_NtoBJQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianU16_NtoL), nullptr, "EndianU16_NtoLJQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianU16_LtoN), nullptr, "EndianU16_LtoNJQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianU16_LtoB), nullptr, "EndianU16_LtoBJQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianSwap16), nullptr, "EndianSwap16JQX(n as UInt16) as UInt16", 4, 0, nullptr},
    {FN(rbEndianSwap32), nullptr, "EndianSwap32JQX(n as UInt32) as UInt32", 4, 0, nullptr},
    {FN(newMemoryblockPtr), nullptr, "NewMemoryBlockFromPtrJQX(ptr as integer) as MemoryBlock", 4, 0, nullptr},
    {FN(newMemoryblockPtrCopy), nullptr, "NewMemoryBlockWithBytesJQX(Data as Ptr, size as Integer) as MemoryBlock", 4, 0, nullptr},
};
// Comes to 28: 24 conversions between byte orders, two plain swaps and two functions that return a
// MemoryBlock. The table has no closing nil row, so code that walks it depends on this number;
// RegisterGlobalsModule and the method form of FixFlags both take the count next to the pointer
// for that reason. A larger count would read past the last row, and a smaller one would leave the
// rows at the end out.
const size_t kGlobalsMethodCount = sizeof(globalsMethods) / sizeof(globalsMethods[0]);

// Describes additions to the host's MemoryBlock, not a new class: the instance size is 0, there
// are no properties, and only the method table is filled. The name matters beyond this record. In
// the module form it becomes part of the module name, here MemoryBlockMemoryExtensionJQX, and the
// receiver type, so GetBitJQX(Bit as UInt64) is rewritten to start with GetBitJQX(extends ref as
// MemoryBlock. OSTypeJQX is the one method row with a second function, its setter, the case for
// which RewriteAssigns derives a declaration. The fields are positional, so their order must
// follow the SDK struct.
REALclassDefinition memBlkClassM = {
    0, "MemoryBlock", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0,
    memoryblockMethods, static_cast<uint32_t>(sizeof(memoryblockMethods) / sizeof(memoryblockMethods[0])),
    nullptr, 0,
    4,
    nullptr, 0, nullptr, 0, nullptr, 0};

// Methods of the plugin's own class MemoryBlockJQX. Six rows share the host name Constructor and
// are told apart by their parameter lists, each with its own C++ function. A default such as
// Offset as Int64 = 0 exists only in the declaration text; the C++ function still has to accept
// that parameter. MemClose is listed here as Close and again in MemClass as the destructor, so it
// can run twice for one object, first through an explicit Close and then when the object goes
// away, and it must keep coping with that.
REALmethodDefinition MemMethods[] = {
    {FN(Resize), nullptr, "Resize(Size as Int64) as boolean", 4, 0, nullptr},
    {FN(MemClose), nullptr, "Close", 4, 0, nullptr},
    {FN(CreateMem), nullptr, "Create(size as Int64) as boolean", 4, 0, nullptr},
    {FN(Constructor), nullptr, "Constructor", 4, 0, nullptr},
    {FN(ConstructorSize), nullptr, "Constructor(Size as Int64)", 4, 0, nullptr},
    {FN(ConstructorMem), nullptr, "Constructor(Mem as MemoryBlock)", 4, 0, nullptr},
    {FN(ConstructorMemSize), nullptr, "Constructor(Mem as MemoryBlock, Size as Int64, Offset as Int64 = 0)", 4, 0, nullptr},
    {FN(ConstructorStr), nullptr, "Constructor(Str as String)", 4, 0, nullptr},
    {FN(ConstructorStrSize), nullptr, "Constructor(Str as String, Size as Int64, Offset as Int64 = 0)", 4, 0, nullptr},
};

// Each row has a getter and a nil setter, so Address, Size and Memory can be read by host code but
// not assigned. Their values change through the methods in MemMethods instead. The type text has
// to agree with what the getter returns, because FN hides the C++ type: Int64 for GetAddress and
// GetSize, and a MemoryBlock for GetMemory. The last two fields are an attribute count and an
// attribute table, 0 and nil here; the Debugging row further down fills them.
REALproperty MemProperties[] = {
    {nullptr, "Address", "Int64", 6, FN(GetAddress), nullptr, 0, nullptr, 0, nullptr, 0, nullptr},
    {nullptr, "Size", "Int64", 6, FN(GetSize), nullptr, 0, nullptr, 0, nullptr, 0, nullptr},
    {nullptr, "Memory", "MemoryBlock", 6, FN(GetMemory), nullptr, 0, nullptr, 0, nullptr, 0, nullptr},
};

// Unlike memBlkClassM, this defines a class with state of its own: every instance gets
// sizeof(MemoryBlockJQXData) bytes, so a change to that struct is picked up by recompiling this
// file. The constructor slot is nil and the destructor slot holds MemClose, while the Constructor
// overloads sit in the method table. MemProperties and MemMethods must be defined above this
// point, since tables.h declares them without a bound and the sizeof divisions, giving 3 and 9,
// need the complete arrays.
REALclassDefinition MemClass = {
    0, "MemoryBlockJQX", nullptr, sizeof(MemoryBlockJQXData), 0, nullptr, FN(MemClose),
    MemProperties, static_cast<uint32_t>(sizeof(MemProperties) / sizeof(MemProperties[0])),
    MemMethods, static_cast<uint32_t>(sizeof(MemMethods) / sizeof(MemMethods[0])),
    nullptr, 0,
    4,
    nullptr, 0, nullptr, 0, nullptr, 0};

// A list with one attribute, a name and a value, for the Debugging property below. That row states
// the length as a literal 1 instead of deriving it from this array, so a second attribute would
// also need the literal raised to 2; otherwise only the first would be announced.
REALattribute DebuggingHiddenAttributes[] = {{"Hidden", ""}};

// A shared property, so its accessors serve the class as a whole and not one instance. It has a
// getter and a setter, which makes it writable, unlike the rows of MemProperties. Its flag word is
// 0x26, which is 0x20 added to the 6 used there. Under the rule of MarkProtected a record with
// 0x20 is left as it is, whereas a plain 6 would become 0x46. No count is exported with this
// table, so code that registers it has to know that it holds a single row.
REALproperty DebuggingSharedProperties[] = {
    {nullptr, "Debugging", "Boolean", 0x26, FN(getDebugging), FN(setDebugging), 0, nullptr, 0, nullptr, 1, DebuggingHiddenAttributes},
};
// clang-format on
