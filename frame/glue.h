// The plugin's only way back into the host. Each glue function resolves its
// service through gResolver on first use and keeps the address; while the host
// does not offer the service the glue does nothing and yields 0 or nil, and it
// asks again on the next call.
#pragma once

#include <atomic>
#include <cstdint>

#include "sdk/plugin_sdk.h"
#include "simd/target.h"

extern std::atomic<REALResolver> gResolver;

namespace jqx::glue {

// The host's address of `entry` as a Proc, stored into `slot` when there is
// one; nullptr while the host does not offer it.
template <class Proc>
__attribute__((noinline)) Proc ResolveInto(const char* entry, std::atomic<Proc>* slot) {
  REALResolver resolve = gResolver.load(std::memory_order_relaxed);
  if (resolve == nullptr) return nullptr;
  auto p = reinterpret_cast<Proc>(resolve(entry));
  if (p != nullptr) slot->store(p, std::memory_order_relaxed);
  return p;
}

// One cached service address. Relaxed atomics compile to plain loads and
// stores on x86-64 and keep preemptive Xojo threads free of data races.
template <class Proc>
class Service {
 public:
  explicit constexpr Service(const char* entry) : entry_(entry) {}

  Proc get() {
    Proc p = cached_.load(std::memory_order_relaxed);
    return p != nullptr ? p : ResolveInto(entry_, &cached_);
  }

 private:
  const char* entry_;
  std::atomic<Proc> cached_{nullptr};
};

// A service of every call, called straight through one relaxed load with no
// test: until the host's address is known, the address held is that of a
// first call (glue.cpp) that asks the resolver, keeps what it gets and
// forwards the call, or yields 0 or nil while the host does not offer it.
template <class Proc>
class HotService;

template <class R, class... A>
class HotService<R (*)(A...)> {
 public:
  using Proc = R (*)(A...);
  constexpr HotService(const char* entry, Proc first) : entry_(entry), fn_(first) {}

  R operator()(A... a) const { return fn_.load(std::memory_order_relaxed)(a...); }

  // The host's address, kept for the next calls, or nullptr.
  Proc Resolve() { return ResolveInto(entry_, &fn_); }

 private:
  const char* entry_;
  std::atomic<Proc> fn_;
};

// The services of every call, inlined into the methods.
extern JQX_LOCAL HotService<REALLockObjectProc> sLockObject;
extern JQX_LOCAL HotService<REALLockObjectProc> sUnlockObject;
extern JQX_LOCAL HotService<REALLockStringProc> sUnlockString;
extern JQX_LOCAL HotService<REALMemoryBlockGetPtrProc> sBlockPtr;
extern JQX_LOCAL HotService<REALMemoryBlockGetSizeProc> sBlockSize;

}  // namespace jqx::glue

double REALGetRBVersion();
void RegisterPluginVersion(int32_t controlVersion);
void REALRegisterClass(REALclassDefinition* def);
void REALRegisterClassExtension(REALclassDefinition* def);
void REALRegisterModule(REALmoduleDefinition* def);
void REALRegisterMethod(REALmethodDefinition* def);

REALobject REALnewInstance(const char* className);
void* REALLoadObjectMethod(REALobject obj, const char* declaration);
void* REALLoadFrameworkMethod(const char* declaration);
bool REALSetPropValueString(REALobject obj, const char* prop, REALstring value);
bool REALSetPropValueInteger(REALobject obj, const char* prop, int64_t value);
void REALRaiseException(REALobject exception);

inline void REALLockObject(REALobject obj) {
  if (obj != nullptr) jqx::glue::sLockObject(obj);
}
inline void REALUnlockObject(REALobject obj) {
  if (obj != nullptr) jqx::glue::sUnlockObject(obj);
}
void REALLockString(REALstring str);
inline void REALUnlockString(REALstring str) {
  if (str != nullptr) jqx::glue::sUnlockString(str);
}
inline void REALLockObject(REALmemoryBlock mb) { REALLockObject(reinterpret_cast<REALobject>(mb)); }
inline void REALUnlockObject(REALmemoryBlock mb) {
  REALUnlockObject(reinterpret_cast<REALobject>(mb));
}
inline void REALLockObject(REALarray a) { REALLockObject(reinterpret_cast<REALobject>(a)); }
inline void REALUnlockObject(REALarray a) { REALUnlockObject(reinterpret_cast<REALobject>(a)); }

inline void* REALMemoryBlockGetPtr(REALmemoryBlock mb) {
  return mb != nullptr ? jqx::glue::sBlockPtr(mb) : nullptr;
}
inline int64_t REALMemoryBlockGetSize(REALmemoryBlock mb) {
  return mb != nullptr ? jqx::glue::sBlockSize(mb) : 0;
}
REALmemoryBlock REALPtrToMemoryBlock(void* address);
bool REALHasPtrToMemoryBlock();

// The stored bytes of a string (nil when the service is missing); their count
// comes from the framework method "LenB( s as string ) as integer".
const char* REALGetStringContents(REALstring str);
int64_t REALStringLenB(REALstring str);
bool REALGetStringData(REALstring str, uint32_t encoding, REALstringData* out);
void REALDisposeStringData(REALstringData* data);
REALstring REALBuildString(const char* bytes, int32_t count);
REALstring REALBuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding);
uint32_t REALGetStringEncoding(REALstring str);
bool REALHasGetStringEncoding();
void REALSetStringEncoding(REALstring str, uint32_t encoding);
REALstring REALConvertString(REALstring str, uint32_t encoding);

// Runs fn(arg) under the host's exception handler and returns the exception
// object it caught (one reference for the caller), or nil. Returns false in
// `resolved` when the host lacks the service, so the caller may run fn itself.
REALobject REALCallFunctionWithExceptionHandler(REALWorkProc fn, void* arg, bool* resolved);

REALarray REALCreateArray(int32_t type, int64_t upperBound);
int64_t REALGetArrayUBound(REALarray arr);
REALIntegerArrayReader REALGetArrayValueInteger(REALarray arr);
REALIntegerArrayWriter REALSetArrayValueInteger(REALarray arr);

void* REALGetClassData(REALobject obj, REALclassDefinition* def);
