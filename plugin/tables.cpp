// Every registration of the plugin, one row a line, in registration order.
#include "plugin/tables.h"

#include <cstddef>

#include "plugin/rows.h"

namespace {

// The erased pointer of a row's function; nullptr stays nullptr.
template <class F>
REALproc Erase(F* f) {
  // The cast drops the parameter and result types, so the pointer must be cast back to the
  // function's real type before a call; the RowTypes tables below keep that type.
  return reinterpret_cast<REALproc>(f);
}
// A literal nullptr cannot deduce F*, so rows without a setter need this overload.
constexpr REALproc Erase(std::nullptr_t) { return nullptr; }

}  // namespace

#define FN(f) Erase(f)
#define JQX_METHOD_ROW(fn, setter, declaration) \
  {Erase(fn), Erase(setter), declaration, 4, 0, nullptr},
// Expands the same list as JQX_METHOD_ROW, so entry i here describes row i there. A nullptr setter
// has type std::nullptr_t and yields the empty signature.
#define JQX_TYPES_ROW(fn, setter, declaration) \
  {SignatureOf<decltype(fn)>::value, SignatureOf<decltype(setter)>::value},

// clang-format off
REALmethodDefinition memoryblockMethods[] = {JQX_MEMORYBLOCK_METHODS(JQX_METHOD_ROW)};
// Counted here because tables.h declares the array without a bound, where sizeof would not
// compile.
const size_t kMemoryblockMethodCount = sizeof(memoryblockMethods) / sizeof(memoryblockMethods[0]);
const RowTypes kMemoryblockMethodTypes[] = {JQX_MEMORYBLOCK_METHODS(JQX_TYPES_ROW)};

REALmethodDefinition globalsMethods[] = {JQX_GLOBAL_METHODS(JQX_METHOD_ROW)};
const size_t kGlobalsMethodCount = sizeof(globalsMethods) / sizeof(globalsMethods[0]);
const RowTypes kGlobalsMethodTypes[] = {JQX_GLOBAL_METHODS(JQX_TYPES_ROW)};

REALclassDefinition memBlkClassM = {
    0, "MemoryBlock", nullptr, 0, 0, nullptr, nullptr,
    nullptr, 0,
    memoryblockMethods, static_cast<uint32_t>(sizeof(memoryblockMethods) / sizeof(memoryblockMethods[0])),
    nullptr, 0,
    4,
    nullptr, 0, nullptr, 0, nullptr, 0};

REALmethodDefinition MemMethods[] = {JQX_CLASS_METHODS(JQX_METHOD_ROW)};
const size_t kMemMethodCount = sizeof(MemMethods) / sizeof(MemMethods[0]);
const RowTypes kMemMethodTypes[] = {JQX_CLASS_METHODS(JQX_TYPES_ROW)};

// The setter slot is nullptr, which makes each of these properties read-only.
#define JQX_PROPERTY_ROW(name, type, getter) {nullptr, name, type, 6, Erase(getter), nullptr, 0, nullptr, 0, nullptr, 0, nullptr},
#define JQX_PROPERTY_TYPES_ROW(name, type, getter) {SignatureOf<decltype(getter)>::value, SignatureOf<std::nullptr_t>::value},
REALproperty MemProperties[] = {JQX_CLASS_PROPERTIES(JQX_PROPERTY_ROW)};
const size_t kMemPropertyCount = sizeof(MemProperties) / sizeof(MemProperties[0]);
const RowTypes kMemPropertyTypes[] = {JQX_CLASS_PROPERTIES(JQX_PROPERTY_TYPES_ROW)};

// With no constructor, an instance starts from the host's zero-filled MemoryBlockJQXData, so all
// zeros must be a valid state for MemClose too.
REALclassDefinition MemClass = {
    0, "MemoryBlockJQX", nullptr, sizeof(MemoryBlockJQXData), 0, nullptr, FN(MemClose),
    MemProperties, static_cast<uint32_t>(sizeof(MemProperties) / sizeof(MemProperties[0])),
    MemMethods, static_cast<uint32_t>(sizeof(MemMethods) / sizeof(MemMethods[0])),
    nullptr, 0,
    4,
    nullptr, 0, nullptr, 0, nullptr, 0};

REALattribute DebuggingHiddenAttributes[] = {{"Hidden", ""}};

// The 1 before DebuggingHiddenAttributes is its element count, written by hand; change both
// together.
REALproperty DebuggingSharedProperties[] = {
    {nullptr, "Debugging", "Boolean", 0x26, FN(getDebugging), FN(setDebugging), 0, nullptr, 0, nullptr, 1, DebuggingHiddenAttributes},
};
// Not generated from a list: a row added to DebuggingSharedProperties needs its entry here, at the
// same index.
const RowTypes kDebuggingPropertyTypes[] = {{SignatureOf<decltype(getDebugging)>::value, SignatureOf<decltype(setDebugging)>::value}};
// clang-format on
