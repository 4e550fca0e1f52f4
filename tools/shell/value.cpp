/*
 * Sorts the kinds of script values, maps them to and from their Xojo names, builds scalar values
 * and writes them as text. The factories Int and Float bring a number to the range or precision of
 * its kind as they store it, and the formatting functions count on that. Integers of every kind
 * share one signed 64-bit field, so the kind has to be consulted whenever the bits are read as a
 * number. Nothing here keeps state between calls.
 */
#include "tools/shell/value.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/declaration.h"
#include "host/fold.h"

namespace shell {

bool IsInteger(Kind k) {
  switch (k) {
    case Kind::Integer:
    case Kind::Int32:
    case Kind::Int16:
    case Kind::Int8:
    case Kind::UInt64:
    case Kind::UInt32:
    case Kind::UInt16:
    case Kind::UInt8:
      return true;
    default:
      return false;
  }
}

bool IsFloat(Kind k) { return k == Kind::Single || k == Kind::Double; }

bool IsNumeric(Kind k) { return IsInteger(k) || IsFloat(k); }

// The default covers Integer and UInt64, but a kind that is no integer gets 64 as well, so callers
// test with IsInteger first where that matters.
int BitWidth(Kind k) {
  switch (k) {
    case Kind::Int32:
    case Kind::UInt32:
      return 32;
    case Kind::Int16:
    case Kind::UInt16:
      return 16;
    case Kind::Int8:
    case Kind::UInt8:
      return 8;
    default:
      return 64;
  }
}

// An exception type is named RuntimeException whatever its class, because a Type holds only the
// kind; the class itself is in Thrown. The literal flag does not show in the name.
std::string TypeName(Type t) {
  const char* name = "?";
  switch (t.kind) {
    case Kind::Integer:
      name = "Integer";
      break;
    case Kind::Int32:
      name = "Int32";
      break;
    case Kind::Int16:
      name = "Int16";
      break;
    case Kind::Int8:
      name = "Int8";
      break;
    case Kind::UInt64:
      name = "UInt64";
      break;
    case Kind::UInt32:
      name = "UInt32";
      break;
    case Kind::UInt16:
      name = "UInt16";
      break;
    case Kind::UInt8:
      name = "UInt8";
      break;
    case Kind::Boolean:
      name = "Boolean";
      break;
    case Kind::Single:
      name = "Single";
      break;
    case Kind::Double:
      name = "Double";
      break;
    case Kind::String:
      name = "String";
      break;
    case Kind::Ptr:
      name = "Ptr";
      break;
    case Kind::MemoryBlock:
      name = "MemoryBlock";
      break;
    case Kind::Object:
      name = "MemoryBlockJQX";
      break;
    case Kind::Exception:
      name = "RuntimeException";
      break;
    case Kind::Nil:
      name = "Nil";
      break;
    case Kind::Void:
      name = "nothing";
      break;
  }
  return std::string(name) + (t.array ? "()" : "");
}

// Leaves *kind untouched when it returns false. For an exception class it gives only
// Kind::Exception; a caller that needs to know which class asks ExceptionClass.
bool KindFromName(std::string_view name, Kind* kind) {
  // The value types as the host reads them in declarations (one table for
  // both), then the classes a script may name.
  if (const auto t = host::BoundaryTypeFor(name)) {
    switch (*t) {
      case BoundaryType::Int64:
        *kind = Kind::Integer;
        return true;
      case BoundaryType::UInt64:
        *kind = Kind::UInt64;
        return true;
      case BoundaryType::Int32:
        *kind = Kind::Int32;
        return true;
      case BoundaryType::UInt32:
        *kind = Kind::UInt32;
        return true;
      case BoundaryType::Int16:
        *kind = Kind::Int16;
        return true;
      case BoundaryType::UInt16:
        *kind = Kind::UInt16;
        return true;
      case BoundaryType::Int8:
        *kind = Kind::Int8;
        return true;
      case BoundaryType::UInt8:
        *kind = Kind::UInt8;
        return true;
      case BoundaryType::Boolean:
        *kind = Kind::Boolean;
        return true;
      case BoundaryType::Single:
        *kind = Kind::Single;
        return true;
      case BoundaryType::Double:
        *kind = Kind::Double;
        return true;
      case BoundaryType::Ptr:
        *kind = Kind::Ptr;
        return true;
      case BoundaryType::MemoryBlock:
        *kind = Kind::MemoryBlock;
        return true;
      case BoundaryType::String:
        *kind = Kind::String;
        return true;
      // Leaves the switch, not the function, so the name is still compared with the class names.
      default:
        break;  // Object: only the classes below
    }
  }
  if (host::IEqual(name, "MemoryBlockJQX")) {
    *kind = Kind::Object;
    return true;
  }
  if (ExceptionClass(name) != nullptr) {
    *kind = Kind::Exception;
    return true;
  }
  return false;
}

// The result points into a static table, so it stays valid and need not be freed. It has the
// table's spelling, not the caller's: "nilobjectexception" gives "NilObjectException".
const char* ExceptionClass(std::string_view name) {
  static const char* const kClasses[] = {
      "RuntimeException",
      "NilObjectException",
      "OutOfBoundsException",
      "OutOfMemoryException",
      "UnsupportedOperationException",
      "InvalidArgumentException",
      "TypeMismatchException",
      "StackOverflowException",
  };
  for (const char* c : kClasses) {
    if (host::IEqual(name, c)) return c;
  }
  return nullptr;
}

// The cast to the unsigned type of the width keeps the low bits; the cast after it decides how
// they are extended. So 200 as Int8 becomes -56, 300 as UInt8 becomes 44, and -1 as UInt32 becomes
// 4294967295. The 64-bit kinds come back as they are, a large UInt64 being held as a negative
// number.
int64_t WrapTo(Kind k, int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  switch (k) {
    case Kind::Int32:
      return static_cast<int32_t>(static_cast<uint32_t>(u));
    case Kind::Int16:
      return static_cast<int16_t>(static_cast<uint16_t>(u));
    case Kind::Int8:
      return static_cast<int8_t>(static_cast<uint8_t>(u));
    case Kind::UInt32:
      return static_cast<int64_t>(static_cast<uint32_t>(u));
    case Kind::UInt16:
      return static_cast<int64_t>(static_cast<uint16_t>(u));
    case Kind::UInt8:
      return static_cast<int64_t>(static_cast<uint8_t>(u));
    default:
      return v;
  }
}

Value Value::Int(Kind k, int64_t v) {
  Value r;
  r.type.kind = k;
  r.i = WrapTo(k, v);
  return r;
}

Value Value::Bool(bool v) {
  Value r;
  r.type.kind = Kind::Boolean;
  r.b = v;
  return r;
}

Value Value::Float(Kind k, double v) {
  Value r;
  r.type.kind = k;
  // The trip through float drops the digits a Single cannot hold: 0.1 is stored as about
  // 0.100000001490116.
  r.d = k == Kind::Single ? static_cast<double>(static_cast<float>(v)) : v;
  return r;
}

Value Value::Str(std::string bytes, uint32_t encoding) {
  Value r;
  r.type.kind = Kind::String;
  r.s = std::move(bytes);
  r.encoding = encoding;
  return r;
}

// Without a format or precision, to_chars writes the fewest digits that read back exactly. It adds
// no NUL, so the end comes from res.ptr, and 64 bytes are ample for any double.
std::string ShortestDouble(double d) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// Needs the float overload: 0.1 as a Single gives "0.1" here, while its value as a double would
// give "0.10000000149011612".
std::string ShortestSingle(float f) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

std::string QuoteBytes(std::string_view bytes) {
  std::string r = "\"";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // The quote and the backslash are escaped as hex too, so a backslash in the result always
    // starts an escape.
    if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
      r += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      r += hex;
    }
  }
  return r + "\"";
}

std::string FormatBlock(const uint8_t* data, int64_t size, bool known) {
  // Returns before data or size is used, so neither has to mean anything when the size is unknown.
  if (!known) return "MemoryBlock(size unknown)";
  std::string r = "MemoryBlock(" + std::to_string(size) + ")";
  for (int64_t i = 0; i < size; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", data[i]);
    // Each sixteenth byte starts a new line, the first one included: 17 bytes give two lines, and
    // an empty block only its heading.
    r += i % 16 == 0 ? "\n  " : " ";
    r += hex;
  }
  return r;
}

std::string XojoStr(double d) {
  // Catches negative zero as well, which %g would write as "-0".
  if (d == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", d);
  std::string r = buf;
  // "1e+07" -> "1e+7": the exponent without leading zeros.
  const size_t e = r.find('e');
  if (e != std::string::npos) {
    // Skips the "e" and its sign. The loop keeps at least one digit: 12345678 is printed as
    // "1.234568e+07" and becomes "1.234568e+7".
    size_t digits = e + 2;
    while (digits + 1 < r.size() && r[digits] == '0') r.erase(digits, 1);
  }
  return r;
}

std::string EncodeHexBytes(std::string_view bytes, bool spaces) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto u = static_cast<unsigned char>(bytes[i]);
    if (spaces && i > 0) r += ' ';
    r += kDigits[u >> 4];
    r += kDigits[u & 15];
  }
  return r;
}

std::string HexOf(Kind k, int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  const int width = BitWidth(k);
  // Clears the sign extension, so -1 as Int8 gives FF and not sixteen digits. A width of 64 is
  // left out because shifting by the full width is undefined.
  if (width < 64) u &= (uint64_t{1} << width) - 1;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
  return buf;
}

std::string FormatScalar(const Value& v) {
  switch (v.type.kind) {
    case Kind::UInt64:
      // Read as signed, values from 2^63 up would print as negative. The narrower unsigned kinds
      // are zero-extended and fit the signed field.
      return std::to_string(static_cast<uint64_t>(v.i));
    case Kind::Integer:
    case Kind::Int32:
    case Kind::Int16:
    case Kind::Int8:
    case Kind::UInt32:
    case Kind::UInt16:
    case Kind::UInt8:
      return std::to_string(v.i);
    case Kind::Boolean:
      return v.b ? "True" : "False";
    case Kind::Single:
      return ShortestSingle(static_cast<float>(v.d));
    case Kind::Double:
      return ShortestDouble(v.d);
    case Kind::String:
      return QuoteBytes(v.s);
    case Kind::Ptr: {
      if (v.p == nullptr) return "Nil";
      char buf[32];
      std::snprintf(buf, sizeof buf, "Ptr(&h%llX)",
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v.p)));
      return buf;
    }
    case Kind::Nil:
      return "Nil";
    // Blocks, objects and exceptions give an empty string. The array flag is not looked at, so an
    // array must be handled before this call.
    default:
      return "";
  }
}

}  // namespace shell
