// The C types a registered function takes and returns, one for each kind of
// Xojo value, and a function's signature as a list of them. The plugin keeps
// the signature of each registered function beside its erased pointer; the
// host compares it with the declaration the function is registered under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "sdk/plugin_sdk.h"

enum class BoundaryType : uint8_t {
  Void,
  Int64,  // Integer, Int64
  UInt64,
  Int32,
  UInt32,
  Int16,
  UInt16,
  Int8,
  UInt8,
  Boolean,  // a one-byte bool
  Single,
  Double,
  Ptr,  // void*
  MemoryBlock,
  String,
  Array,
  Object,  // any other class
};

constexpr const char* BoundaryTypeName(BoundaryType t) {
  switch (t) {
    case BoundaryType::Void:
      return "void";
    case BoundaryType::Int64:
      return "int64";
    case BoundaryType::UInt64:
      return "uint64";
    case BoundaryType::Int32:
      return "int32";
    case BoundaryType::UInt32:
      return "uint32";
    case BoundaryType::Int16:
      return "int16";
    case BoundaryType::UInt16:
      return "uint16";
    case BoundaryType::Int8:
      return "int8";
    case BoundaryType::UInt8:
      return "uint8";
    case BoundaryType::Boolean:
      return "boolean";
    case BoundaryType::Single:
      return "single";
    case BoundaryType::Double:
      return "double";
    case BoundaryType::Ptr:
      return "ptr";
    case BoundaryType::MemoryBlock:
      return "memoryblock";
    case BoundaryType::String:
      return "string";
    case BoundaryType::Array:
      return "array";
    case BoundaryType::Object:
      return "object";
  }
  return "?";
}

// The boundary type of a C++ parameter or result type; other types do not
// cross the boundary and do not compile.
template <class T>
constexpr BoundaryType BoundaryTypeOf() {
  if constexpr (std::is_void_v<T>)
    return BoundaryType::Void;
  else if constexpr (std::is_same_v<T, int64_t>)
    return BoundaryType::Int64;
  else if constexpr (std::is_same_v<T, uint64_t>)
    return BoundaryType::UInt64;
  // intptr_t is long where int64_t is long long (macOS): the same 64 bits.
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8)
    return BoundaryType::Int64;
  else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8 &&
                     !std::is_same_v<T, bool>)
    return BoundaryType::UInt64;
  else if constexpr (std::is_same_v<T, int32_t>)
    return BoundaryType::Int32;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return BoundaryType::UInt32;
  else if constexpr (std::is_same_v<T, int16_t>)
    return BoundaryType::Int16;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return BoundaryType::UInt16;
  else if constexpr (std::is_same_v<T, int8_t>)
    return BoundaryType::Int8;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return BoundaryType::UInt8;
  else if constexpr (std::is_same_v<T, bool>)
    return BoundaryType::Boolean;
  else if constexpr (std::is_same_v<T, float>)
    return BoundaryType::Single;
  else if constexpr (std::is_same_v<T, double>)
    return BoundaryType::Double;
  else if constexpr (std::is_same_v<T, void*>)
    return BoundaryType::Ptr;
  else if constexpr (std::is_same_v<T, REALmemoryBlock>)
    return BoundaryType::MemoryBlock;
  else if constexpr (std::is_same_v<T, REALstring>)
    return BoundaryType::String;
  else if constexpr (std::is_same_v<T, REALarray>)
    return BoundaryType::Array;
  else if constexpr (std::is_same_v<T, REALobject>)
    return BoundaryType::Object;
  else
    static_assert(sizeof(T) == 0, "type does not cross the boundary");
}

// What a function takes (the receiver first, where it has one) and returns.
struct Signature {
  BoundaryType result;
  uint32_t count;
  const BoundaryType* params;
};

// SignatureOf<F>::value for a function type or a function pointer type; a
// nullptr_t (no function) gives an empty signature.
template <class F>
struct SignatureOf;
template <class R, class... A>
struct SignatureOf<R(A...)> {
  // One slot more than needed, so that no function makes an empty array.
  static constexpr BoundaryType params[sizeof...(A) + 1] = {BoundaryTypeOf<A>()...,
                                                            BoundaryType::Void};
  static constexpr Signature value{BoundaryTypeOf<R>(), sizeof...(A), params};
};
template <class R, class... A>
struct SignatureOf<R (*)(A...)> : SignatureOf<R(A...)> {};
template <>
struct SignatureOf<std::nullptr_t> {
  static constexpr Signature value{BoundaryType::Void, 0, nullptr};
};
