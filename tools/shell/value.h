// The values a script works with: Xojo's scalar types, strings, memory
// blocks, MemoryBlockJQX objects, exceptions and one-dimensional arrays, and
// how `Show` writes each of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/plugin_sdk.h"

namespace shell {

enum class Kind : uint8_t {
  Integer,  // Int64
  Int32,
  Int16,
  Int8,
  UInt64,
  UInt32,
  UInt16,
  UInt8,
  Boolean,
  Single,
  Double,
  String,
  Ptr,
  MemoryBlock,
  Object,     // an instance of MemoryBlockJQX
  Exception,  // RuntimeException and its subclasses
  Nil,        // the literal Nil, before it meets a type
  Void,       // what a call without a result gives
};

// A static type: a kind, an array of that kind, or a literal that may still
// take another numeric type (3 may become a UInt8 or a Double).
struct Type {
  Kind kind = Kind::Void;
  bool array = false;
  bool literal = false;
  friend bool operator==(const Type& a, const Type& b) {
    return a.kind == b.kind && a.array == b.array;
  }
};

bool IsInteger(Kind k);
bool IsFloat(Kind k);
bool IsNumeric(Kind k);
int BitWidth(Kind k);  // of an integer kind
// The Xojo name: "Integer", "UInt8", "MemoryBlock", "MemoryBlockJQX", "UInt8()".
std::string TypeName(Type t);
// The kind a Xojo type name stands for ("integer", "Byte", "memoryblock", ...),
// case-insensitively; false for a name the shell does not know.
bool KindFromName(std::string_view name, Kind* kind);
// An exception class the shell knows, as Xojo spells it; nullptr for another name.
const char* ExceptionClass(std::string_view name);

struct Value;
// An exception object: its class and its two properties.
struct Thrown {
  std::string cls;
  std::string message;
  int64_t number = 0;
};

struct Value {
  Type type;
  int64_t i = 0;  // every integer kind, as its bits sign- or zero-extended
  double d = 0;   // Single and Double
  bool b = false;
  std::string s;  // String: the bytes
  uint32_t encoding = kREALTextEncodingUTF8;
  void* p = nullptr;  // Ptr
  REALmemoryBlock block = nullptr;
  REALobject object = nullptr;
  std::shared_ptr<Thrown> thrown;             // Exception; null for Nil
  std::shared_ptr<std::vector<Value>> items;  // arrays, shared as Xojo shares them; null for Nil

  static Value Int(Kind k, int64_t v);  // wrapped to the kind's width
  static Value Bool(bool v);
  static Value Float(Kind k, double v);  // rounded to single precision for Single
  static Value Str(std::string bytes, uint32_t encoding = kREALTextEncodingUTF8);
};

// Wraps v to the width of the integer kind k (two's complement).
int64_t WrapTo(Kind k, int64_t v);

// What `Show` writes for a scalar or a string (without the line end).
std::string FormatScalar(const Value& v);
// A string in double quotes: printable ASCII as it is, '"', '\' and every
// other byte as \xhh.
std::string QuoteBytes(std::string_view bytes);
// Shortest text that reads back as the same number ("0.1", "1e+300", "-0").
std::string ShortestDouble(double d);
std::string ShortestSingle(float f);
// "MemoryBlock(N)" and the bytes in lowercase hex, 16 a line, each line
// indented two spaces; "MemoryBlock(size unknown)" when known is false.
std::string FormatBlock(const uint8_t* data, int64_t size, bool known);
// Str() of a Double: seven significant digits, "1.5", "1e+10", "1.234568e-5".
std::string XojoStr(double d);
// EncodeHex(): two uppercase digits a byte, a space between them if asked.
std::string EncodeHexBytes(std::string_view bytes, bool spaces);
// Xojo's Hex(): uppercase digits of the value's bits in its own width, no
// leading zeros.
std::string HexOf(Kind k, int64_t v);

}  // namespace shell
