/*
 * Forwards calls to procedures that the host supplies at run time. Each wrapper asks its Service
 * object for a typed pointer and calls through it, or gives a neutral result (0, false, nullptr or
 * nothing) when there is none. Five services are HotService objects instead, whose first call goes
 * through FirstCall. The byte length of a string takes a third way: its procedure is looked up by
 * declaration and cached in sLenB.
 */
#include "frame/glue.h"

#include <type_traits>

// Atomic, so setting it on one thread while another reads it is no data race.
std::atomic<REALResolver> gResolver{nullptr};

namespace {

using jqx::glue::Service;

// The string is the host's entry name and often differs from the wrapper's, as with
// REALCreateArray below. A misspelt one still compiles and shows only as neutral results at run
// time.
Service<REALGetRBVersionProc> sGetRBVersion("REALGetRBVersion");
Service<RegisterPluginVersionProc> sRegisterPluginVersion("RegisterPluginVersion");
Service<REALRegisterClassProc> sRegisterClass("PluginRegisterClass");
Service<REALRegisterClassProc> sRegisterClassExtension("PluginRegisterClassExtension");
Service<REALRegisterModuleProc> sRegisterModule("PluginRegisterModule");
Service<REALRegisterMethodProc> sRegisterMethod("PluginRegisterMethod");
Service<REALnewInstanceProc> sNewInstance("PluginNewInstance");
Service<REALLoadObjectMethodProc> sLoadObjectMethod("REALLoadObjectMethod");
Service<REALLoadGlobalMethodProc> sLoadGlobalMethod("REALLoadGlobalMethod");
Service<REALSetPropValueStringProc> sSetPropString("REALSetPropValueString");
Service<REALSetPropValueIntegerProc> sSetPropInteger("REALSetPropValueInteger");
Service<REALRaiseExceptionProc> sRaiseException("RuntimeRaiseException");
Service<REALLockStringProc> sLockString("REALLockString");
Service<REALPtrToMemoryBlockProc> sPtrToBlock("PtrToMemoryBlock");
Service<REALGetStringContentsProc> sStringContents("StringGetCString");
Service<REALGetStringDataProc> sGetStringData("PluginGetStringData");
Service<REALDisposeStringDataProc> sDisposeStringData("PluginDisposeStringData");
Service<REALBuildStringProc> sBuildString("REALBuildString");
Service<REALBuildStringWithEncodingProc> sBuildStringEnc("REALBuildStringWithEncoding");
Service<REALGetStringEncodingProc> sGetEncoding("REALGetStringEncoding");
Service<REALSetStringEncodingProc> sSetEncoding("REALSetStringEncoding");
Service<REALConvertStringProc> sConvertString("REALConvertString");
Service<REALCallFunctionWithExceptionHandlerProc> sCallWithHandler(
    "PluginCallFunctionWithExceptionHandler");
Service<REALCreateArrayProc> sCreateArray("RuntimeArrayCreateSingleDimBoundedArray");
Service<REALGetArrayUBoundProc> sArrayUBound("RuntimeUBound");
Service<REALGetArrayValueIntegerProc> sArrayReader("PluginIntegerArrayGetProc");
Service<REALSetArrayValueIntegerProc> sArrayWriter("PluginIntegerArraySetProc");
Service<REALGetClassDataProc> sClassData("PluginGetClassData");

// The framework method is found through REALLoadGlobalMethod, not by entry name.
std::atomic<REALStringLenBProc> sLenB{nullptr};

}  // namespace

namespace jqx::glue {
namespace {

// The first call of hot service S: resolve, then forward, or the neutral
// result while the host lacks it.
template <auto& S, class R, class... A>
R FirstCall(A... a) {
  // S is a template argument rather than a parameter, so each instance has just the arguments of
  // its service and its address can be passed to the HotService constructor.
  if (auto p = S.Resolve()) return p(a...);
  // A void service has nothing to return; for the others R{} is a null pointer or zero.
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

// An object's name is already in scope in its own initializer, so it can be passed to FirstCall
// there. These definitions stay outside the unnamed namespace so that other source files can refer
// to them.
HotService<REALLockObjectProc> sLockObject("REALLockObject",
                                           &FirstCall<sLockObject, void, REALobject>);
HotService<REALLockObjectProc> sUnlockObject("REALUnlockObject",
                                             &FirstCall<sUnlockObject, void, REALobject>);
HotService<REALLockStringProc> sUnlockString("REALUnlockString",
                                             &FirstCall<sUnlockString, void, REALstring>);
HotService<REALMemoryBlockGetPtrProc> sBlockPtr("memoryBlockGetPtr",
                                                &FirstCall<sBlockPtr, void*, REALmemoryBlock>);
HotService<REALMemoryBlockGetSizeProc> sBlockSize("memoryBlockGetSize",
                                                  &FirstCall<sBlockSize, int64_t, REALmemoryBlock>);
}  // namespace jqx::glue

double REALGetRBVersion() {
  auto p = sGetRBVersion.get();
  return p ? p() : 0.0;
}

void RegisterPluginVersion(int32_t controlVersion) {
  if (auto p = sRegisterPluginVersion.get()) p(controlVersion);
}

void REALRegisterClass(REALclassDefinition* def) {
  if (auto p = sRegisterClass.get()) p(def);
}

void REALRegisterClassExtension(REALclassDefinition* def) {
  if (auto p = sRegisterClassExtension.get()) p(def);
}

void REALRegisterModule(REALmoduleDefinition* def) {
  if (auto p = sRegisterModule.get()) p(def);
}

void REALRegisterMethod(REALmethodDefinition* def) {
  if (auto p = sRegisterMethod.get()) p(def);
}

// Null can mean a missing service or a class the host did not create; RaiseException answers
// either by trying a second class name.
REALobject REALnewInstance(const char* className) {
  auto p = sNewInstance.get();
  return p ? p(className) : nullptr;
}

void* REALLoadObjectMethod(REALobject obj, const char* declaration) {
  auto p = sLoadObjectMethod.get();
  return p ? p(obj, declaration) : nullptr;
}

// The address comes back untyped: the caller must cast it to a signature that agrees with the
// declaration text, as REALStringLenB does.
void* REALLoadFrameworkMethod(const char* declaration) {
  auto p = sLoadGlobalMethod.get();
  return p ? p(nullptr, declaration) : nullptr;
}

// False also covers a missing service. RaiseException ignores it, so an exception may go out
// without its message rather than not at all.
bool REALSetPropValueString(REALobject obj, const char* prop, REALstring value) {
  auto p = sSetPropString.get();
  return p ? p(obj, prop, value) : false;
}

bool REALSetPropValueInteger(REALobject obj, const char* prop, int64_t value) {
  auto p = sSetPropInteger.get();
  return p ? p(obj, prop, value) : false;
}

void REALRaiseException(REALobject exception) {
  if (auto p = sRaiseException.get()) p(exception);
}

void REALLockString(REALstring str) {
  // Checked before the lookup, so a null string never reaches the host from here.
  if (str == nullptr) return;
  if (auto p = sLockString.get()) p(str);
}

REALmemoryBlock REALPtrToMemoryBlock(void* address) {
  auto p = sPtrToBlock.get();
  return p ? p(address) : nullptr;
}

// Lets a caller tell a missing service from a null block returned by the host.
bool REALHasPtrToMemoryBlock() { return sPtrToBlock.get() != nullptr; }

const char* REALGetStringContents(REALstring str) {
  if (str == nullptr) return nullptr;
  auto p = sStringContents.get();
  return p ? p(str) : nullptr;
}

int64_t REALStringLenB(REALstring str) {
  if (str == nullptr) return 0;
  // Relaxed order is enough because only the pointer itself is shared. Threads that find it null
  // at the same time each do the same lookup and store the result.
  REALStringLenBProc p = sLenB.load(std::memory_order_relaxed);
  if (p == nullptr) {
    p = reinterpret_cast<REALStringLenBProc>(
        REALLoadFrameworkMethod("LenB( s as string ) as integer"));
    // A failed lookup is not cached, so the next call tries again; until then the length reads as
    // 0.
    if (p == nullptr) return 0;
    sLenB.store(p, std::memory_order_relaxed);
  }
  return p(str);
}

// Without the service, out is left untouched, so its contents count only after a true result.
bool REALGetStringData(REALstring str, uint32_t encoding, REALstringData* out) {
  auto p = sGetStringData.get();
  return p ? p(str, encoding, out) : false;
}

void REALDisposeStringData(REALstringData* data) {
  if (auto p = sDisposeStringData.get()) p(data);
}

// The count is 32-bit: a caller holding a 64-bit length must check it against 2,147,483,647 before
// the call.
REALstring REALBuildString(const char* bytes, int32_t count) {
  auto p = sBuildString.get();
  return p ? p(bytes, count) : nullptr;
}

REALstring REALBuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  auto p = sBuildStringEnc.get();
  return p ? p(bytes, count, encoding) : nullptr;
}

uint32_t REALGetStringEncoding(REALstring str) {
  auto p = sGetEncoding.get();
  return p ? p(str) : 0;
}

// Needed because REALGetStringEncoding returns 0 without the service, which alone does not show
// whether the host was asked.
bool REALHasGetStringEncoding() { return sGetEncoding.get() != nullptr; }

void REALSetStringEncoding(REALstring str, uint32_t encoding) {
  if (auto p = sSetEncoding.get()) p(str, encoding);
}

REALstring REALConvertString(REALstring str, uint32_t encoding) {
  auto p = sConvertString.get();
  return p ? p(str, encoding) : nullptr;
}

REALobject REALCallFunctionWithExceptionHandler(REALWorkProc fn, void* arg, bool* resolved) {
  auto p = sCallWithHandler.get();
  // A null result may come from fn's run or from a missing service. When this is set to false, fn
  // has not run at all.
  if (resolved != nullptr) *resolved = (p != nullptr);
  return p ? p(fn, arg) : nullptr;
}

REALarray REALCreateArray(int32_t type, int64_t upperBound) {
  auto p = sCreateArray.get();
  return p ? p(type, upperBound) : nullptr;
}

// The fallback is 0, the bound of a one-element array; TestArray expects 1234 and so fails its
// probe on it.
int64_t REALGetArrayUBound(REALarray arr) {
  auto p = sArrayUBound.get();
  return p ? p(arr) : 0;
}

// Yields a procedure for this array, not an element; HostRead checks it for null and then calls it
// with the index.
REALIntegerArrayReader REALGetArrayValueInteger(REALarray arr) {
  auto p = sArrayReader.get();
  return p ? p(arr) : nullptr;
}

// The returned writer takes the value before the index. Both are integers, so swapping them would
// compile unnoticed.
REALIntegerArrayWriter REALSetArrayValueInteger(REALarray arr) {
  auto p = sArrayWriter.get();
  return p ? p(arr) : nullptr;
}

void* REALGetClassData(REALobject obj, REALclassDefinition* def) {
  auto p = sClassData.get();
  return p ? p(obj, def) : nullptr;
}
