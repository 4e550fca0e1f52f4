// The declaration of every registered function under the function's own name
// (decl::FindByteJQX is the text of the row of FindByteJQX), and how many rows
// each table has: made from plugin/rows.h, so that tests, benchmarks and
// fuzzers name a row without writing its text again.
#pragma once

#include <cstddef>
#include <type_traits>

#include "plugin/rows.h"

namespace jqx::decl {

#define JQX_DECLARATION_OF_ROW(fn, setter, declaration) inline constexpr char fn[] = declaration;
JQX_MEMORYBLOCK_METHODS(JQX_DECLARATION_OF_ROW)
JQX_GLOBAL_METHODS(JQX_DECLARATION_OF_ROW)
JQX_CLASS_METHODS(JQX_DECLARATION_OF_ROW)
#undef JQX_DECLARATION_OF_ROW

#define JQX_ONE_PER_ROW(fn, setter, declaration) +1
#define JQX_ONE_PER_SETTER(fn, setter, declaration) \
  +(std::is_same_v<decltype(setter), std::nullptr_t> ? 0 : 1)
#define JQX_ONE_PER_PROPERTY(name, type, getter) +1
// The extension methods of MemoryBlock, and those of them with an assigning
// form; the module form registers each assigning form as a method of its own.
inline constexpr size_t kExtensionMethods = 0 JQX_MEMORYBLOCK_METHODS(JQX_ONE_PER_ROW);
inline constexpr size_t kAssigningForms = 0 JQX_MEMORYBLOCK_METHODS(JQX_ONE_PER_SETTER);
inline constexpr size_t kGlobalMethods = 0 JQX_GLOBAL_METHODS(JQX_ONE_PER_ROW);
inline constexpr size_t kClassMethods = 0 JQX_CLASS_METHODS(JQX_ONE_PER_ROW);
inline constexpr size_t kClassProperties = 0 JQX_CLASS_PROPERTIES(JQX_ONE_PER_PROPERTY);
#undef JQX_ONE_PER_ROW
#undef JQX_ONE_PER_SETTER
#undef JQX_ONE_PER_PROPERTY

}  // namespace jqx::decl
