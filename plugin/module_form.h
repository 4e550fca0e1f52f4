// The module form: the extension methods and the globals repackaged as two
// modules, built at run time, with declarations rewritten to the extends form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/plugin_sdk.h"

// Builds the module <class name>MemoryExtensionJQX from the class definition's
// methods and registers it; a skipped or abandoned module registers nothing.
void RegisterExtensionModule(const REALclassDefinition* cls);

// Builds MemoryGlobalsJQX from `count` records of `methods` and registers it.
void RegisterGlobalsModule(const REALmethodDefinition* methods, size_t count);

// Sets bit 0x40 on every record of the module's method, property and enum
// tables that carries none of 0x10, 0x20, 0x40, 0x80.
void MarkProtected(REALmoduleDefinition* module);

namespace jqx::frame_internal {

constexpr size_t kNameBufferSize = 100;
constexpr size_t kRewriteBufferSize = 1000;

// Every allocation of the module form goes through this hook (calloc by
// default), so tests can make each one fail.
extern void* (*gModuleCalloc)(size_t count, size_t size);

// `decl` with the receiver as first parameter: "(extends ref as <cls>...".
// Nil when the buffer cannot be allocated. The caller frees the result.
char* RewriteExtends(const char* decl, const char* cls);

// The setter form of an extends-rewritten declaration: ", assigns value...)".
// Nil when `decl` has neither a closing parenthesis nor a blank (*malformed
// set) or when the buffer cannot be allocated. The caller frees the result.
char* RewriteAssigns(const char* decl, bool* malformed);

}  // namespace jqx::frame_internal
