// Hosts that want modules get the extension methods as module methods whose
// first parameter is "extends ref as MemoryBlock", and the globals as module
// methods. The host keeps pointers into everything built here, so nothing that
// was handed over is ever freed.
#include "plugin/module_form.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "plugin/registration.h"
#include "plugin/tables.h"

namespace jqx::frame_internal {

namespace {
void* DefaultCalloc(size_t count, size_t size) { return std::calloc(count, size); }
}  // namespace

// Texts and tables from this hook may be given to std::free, so a replacement must return memory
// that free accepts. It must also zero that memory, since unset record fields are expected to be 0
// or nil.
void* (*gModuleCalloc)(size_t count, size_t size) = DefaultCalloc;

// Adds the extended object as first parameter. With cls "MemoryBlock", "Peek(offset as Integer) as
// Integer" becomes "Peek(extends ref as MemoryBlock, offset as Integer) as Integer". The caller
// frees the result; nil means no memory. Text beyond the buffer is cut.
char* RewriteExtends(const char* decl, const char* cls) {
  char* out = static_cast<char*>(gModuleCalloc(1, kRewriteBufferSize));
  if (out == nullptr) return nullptr;
  // The name ends at the first blank or opening parenthesis, and whichever comes first decides the
  // form below. Without either, k is the whole length.
  const size_t k = std::strcspn(decl, " (");
  // A prefix longer than the buffer is cut like the rest.
  const int head = static_cast<int>(k < kRewriteBufferSize ? k : kRewriteBufferSize);
  if (decl[k] == '(') {
    std::snprintf(out, kRewriteBufferSize, "%.*s(extends ref as %s, %s", head, decl, cls,
                  decl + k + 1);
  } else if (decl[k] == ' ') {
    // No parameter list: "Size as Integer" becomes "Size(extends ref as MemoryBlock) as Integer".
    std::snprintf(out, kRewriteBufferSize, "%.*s(extends ref as %s)%s", head, decl, cls, decl + k);
  } else {
    std::snprintf(out, kRewriteBufferSize, "%s(extends ref as %s)", decl, cls);
  }
  return out;
}

// Turns a getter declaration into its assigning form. "Peek(extends ref as MemoryBlock, offset as
// Integer) as Integer" becomes "Peek(extends ref as MemoryBlock, offset as Integer, assigns value
// as Integer)". A nil result has two causes, and malformed tells a declaration without parenthesis
// or blank from a lack of memory.
char* RewriteAssigns(const char* decl, bool* malformed) {
  *malformed = false;
  const char* close = std::strchr(decl, ')');
  // The blank matters just when there is no closing parenthesis; "Size as Integer" then gives
  // "Size(assigns value as Integer)".
  const char* blank = close == nullptr ? std::strchr(decl, ' ') : nullptr;
  if (close == nullptr && blank == nullptr) {
    *malformed = true;
    return nullptr;
  }
  char* out = static_cast<char*>(gModuleCalloc(1, kRewriteBufferSize));
  if (out == nullptr) return nullptr;
  if (close != nullptr) {
    // The getter's return type becomes the type of the assigned value.
    std::snprintf(out, kRewriteBufferSize, "%.*s, assigns value%s)", static_cast<int>(close - decl),
                  decl, close + 1);
  } else {
    std::snprintf(out, kRewriteBufferSize, "%.*s(assigns value%s)", static_cast<int>(blank - decl),
                  decl, blank);
  }
  return out;
}

}  // namespace jqx::frame_internal

namespace {

using jqx::frame_internal::gModuleCalloc;

const char kModuleWarning[] = "Warning: Failed to allocate memory for module definition.";
const char kMethodsWarning[] = "Warning: Failed to allocate memory for method definitions.";

// Everything handed to the host stays reachable from here, for the life of
// the process.
struct KeptChunk {
  // Links to the chunk filled before this one; the newest chunk is the head of the list.
  KeptChunk* next;
  void* slots[30];
};
KeptChunk* gKept = nullptr;
// Counts the used slots of the head chunk alone. Neither this nor gKept is locked, so registration
// must stay on one thread.
size_t gKeptInChunk = 0;

void Keep(void* p) {
  if (p == nullptr) return;
  // A full head, or none yet, calls for a new chunk: pointer 31 opens the second one. The sizeof
  // does not evaluate gKept, so nil is fine there.
  if (gKept == nullptr || gKeptInChunk == sizeof(gKept->slots) / sizeof(gKept->slots[0])) {
    auto* chunk = static_cast<KeptChunk*>(std::calloc(1, sizeof(KeptChunk)));
    if (chunk == nullptr) return;
    chunk->next = gKept;
    gKept = chunk;
    gKeptInChunk = 0;
  }
  gKept->slots[gKeptInChunk++] = p;
}

// The module name in a 100-byte buffer that the module keeps; nil and the
// module warning when it cannot be had.
char* NewModuleName(const char* a, const char* b, const char* c) {
  auto* name = static_cast<char*>(gModuleCalloc(1, jqx::frame_internal::kNameBufferSize));
  if (name == nullptr) return nullptr;
  Keep(name);
  std::snprintf(name, jqx::frame_internal::kNameBufferSize, "%s%s%s", a, b, c);
  return name;
}

REALmoduleDefinition* NewModuleDefinition() {
  auto* def = static_cast<REALmoduleDefinition*>(gModuleCalloc(1, sizeof(REALmoduleDefinition)));
  if (def == nullptr) return nullptr;
  // The record is kept at once, so it outlives a module that is given up later. Its zeroed fields
  // leave enums nil with enumCount 0, which MarkProtected passes over without a message.
  Keep(def);
  NewModule = def;
  return def;
}

// Cuts a rewritten declaration down to its own length, so the large rewrite buffer can be freed
// while the table lives on.
char* CopyText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(gModuleCalloc(1, n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// For tables that were not handed to the host. The declarations are owned copies, but attributes
// still belong to the source rows and are left alone.
void FreeTable(REALmethodDefinition* table, size_t filled) {
  for (size_t i = 0; i < filled; ++i) std::free(const_cast<char*>(table[i].declaration));
  std::free(table);
}

// Fills the record completely before registering it, as the host keeps the pointers. MarkProtected
// needs the arrays and counts in place, so it comes after them.
void FinishAndRegister(REALmoduleDefinition* def, char* name, REALmethodDefinition* table,
                       size_t count) {
  def->version = static_cast<uint32_t>(CurrentREALControlVersion);
  def->name = name;
  def->methods = table;
  def->methodCount = static_cast<uint32_t>(count);
  // Both modules share this one array, so changes to its flags by either registration are seen by
  // the other.
  def->properties = DebuggingSharedProperties;
  def->propertyCount = 1;
  def->mFlags = 4;
  MarkProtected(def);
  FixFlags(table, static_cast<int64_t>(count));
  FixFlags(DebuggingSharedProperties, 1);
  if (def->mFlags == 0) def->mFlags = 4;
  def->version = static_cast<uint32_t>(CurrentREALControlVersion);
  REALRegisterModule(def);
}

// Appends the module record for one function of a row; false when a text
// could not be made (the caller abandons the module).
bool AppendRecord(REALmethodDefinition* table, size_t* filled, const REALmethodDefinition& row,
                  REALproc function, const char* cls, bool setter) {
  // The setter form is built on top of this text, so the extends parameter is already there when
  // the assigned value is appended.
  char* rewritten = jqx::frame_internal::RewriteExtends(row.declaration, cls);
  if (rewritten == nullptr) return false;
  if (setter) {
    bool malformed = false;
    char* assigns = jqx::frame_internal::RewriteAssigns(rewritten, &malformed);
    if (malformed) {
      LogMessageX("%s%s %s", kLogPrefix, "Error: Keine Klammer in der Deklaration", rewritten);
    }
    // The first text is done with even when no assigning form came back, so it is freed before the
    // nil test.
    std::free(rewritten);
    rewritten = assigns;
    if (rewritten == nullptr) return false;
  }
  char* kept = CopyText(rewritten);
  std::free(rewritten);
  if (kept == nullptr) return false;
  // The count grows only once the text exists, so FreeTable finds a declaration in each row it
  // visits.
  REALmethodDefinition& rec = table[(*filled)++];
  rec.function = function;
  // A setter gets a record of its own with the setter as its function, so this field stays nil in
  // both forms.
  rec.setterFunction = nullptr;
  rec.declaration = kept;
  // This bit also makes MarkProtected leave the record alone, since it lies within 0xF0.
  rec.mFlags = row.mFlags | 0x10u;
  rec.attributeCount = row.attributeCount;
  rec.attributes = row.attributes;
  return true;
}

}  // namespace

// Gives a default flag to methods, properties and enums that carry none of the 0xF0 bits. The
// records are changed in place. A nil array is skipped, with a log line if its count is not zero.
void MarkProtected(REALmoduleDefinition* module) {
  auto protect = [](uint32_t& flags) {
    // For example 0x04 becomes 0x44, while 0x14 stays as it is; a second pass changes nothing.
    if ((flags & 0xF0u) == 0) flags |= 0x40u;
  };
  if (module->methods == nullptr) {
    if (module->methodCount != 0) {
      LogMessageX("%s%s", kLogPrefix, "Error: method array is nil while count is not zero!");
    }
  } else {
    for (uint32_t i = 0; i < module->methodCount; ++i) protect(module->methods[i].mFlags);
  }
  if (module->properties == nullptr) {
    if (module->propertyCount != 0) {
      LogMessageX("%s%s", kLogPrefix, "Error: property array is nil while count is not zero!");
    }
  } else {
    for (uint32_t i = 0; i < module->propertyCount; ++i) protect(module->properties[i].flags);
  }
  if (module->enums == nullptr) {
    if (module->enumCount != 0) {
      LogMessageX("%s%s", kLogPrefix, "Error: enum array is nil while count is not zero!");
    }
    return;
  }
  for (uint32_t i = 0; i < module->enumCount; ++i) protect(module->enums[i].mFlags);
}

// Builds a module from the methods of a class extension and registers it. A row with both a getter
// and a setter yields two records. If memory runs out on the way, no module is registered.
void RegisterExtensionModule(const REALclassDefinition* cls) {
  if (cls == nullptr || cls->methods == nullptr || cls->methodCount == 0) return;
  const char* className = cls->name != nullptr ? cls->name : "";

  // For a class named "MemoryBlock" this gives "MemoryBlockMemoryExtensionJQX".
  char* name = NewModuleName(className, "Memory", "ExtensionJQX");
  REALmoduleDefinition* def = name != nullptr ? NewModuleDefinition() : nullptr;
  if (def == nullptr) {
    LogMessageX("%s%s", kLogPrefix, kModuleWarning);
    return;
  }

  // Counts records before allocating: two rows, one of them with a setter as well, need three. The
  // tests must match those of the filling loop, or the table would be too short.
  size_t n = 0;
  for (uint32_t i = 0; i < cls->methodCount; ++i) {
    if (cls->methods[i].function != nullptr) ++n;
    if (cls->methods[i].setterFunction != nullptr) ++n;
  }
  // The extra 16 bytes keep the request above zero when no row has a function.
  auto* table =
      static_cast<REALmethodDefinition*>(gModuleCalloc(1, n * sizeof(REALmethodDefinition) + 16));
  if (table == nullptr) {
    LogMessageX("%s%s", kLogPrefix, kMethodsWarning);
    return;
  }

  size_t filled = 0;
  for (uint32_t i = 0; i < cls->methodCount; ++i) {
    const REALmethodDefinition& row = cls->methods[i];
    // The setter comes first so the host sees the assigning form beside its getter.
    if (row.setterFunction != nullptr &&
        !AppendRecord(table, &filled, row, row.setterFunction, className, true)) {
      // Frees the texts made so far along with the table. Name and definition stay in the kept
      // list.
      FreeTable(table, filled);
      return;
    }
    if (row.function != nullptr &&
        !AppendRecord(table, &filled, row, row.function, className, false)) {
      FreeTable(table, filled);
      return;
    }
  }
  // Kept only now, because a failure in the loop frees the table and would leave a stale pointer
  // in the list.
  Keep(table);
  FinishAndRegister(def, name, table, filled);
}

// Registers the global functions as module methods. The declarations need no rewriting because
// there is no object to extend.
void RegisterGlobalsModule(const REALmethodDefinition* methods, size_t count) {
  char* name = NewModuleName("Memory", "GlobalsJQX", "");
  REALmoduleDefinition* def = name != nullptr ? NewModuleDefinition() : nullptr;
  if (def == nullptr) {
    LogMessageX("%s%s", kLogPrefix, kModuleWarning);
    return;
  }
  auto* table =
      static_cast<REALmethodDefinition*>(gModuleCalloc(count, sizeof(REALmethodDefinition)));
  if (table == nullptr) {
    LogMessageX("%s%s", kLogPrefix, kMethodsWarning);
    return;
  }
  // No later step here frees the table, so it can be kept right away.
  Keep(table);
  for (size_t i = 0; i < count; ++i) {
    // The copy is shallow: declarations and attributes still point into the source rows, which
    // must therefore live as long as the host uses the module. The flag below goes into the copy,
    // so the source stays unchanged.
    table[i] = methods[i];
    table[i].mFlags |= 0x10u;
  }
  FinishAndRegister(def, name, table, count);
}
