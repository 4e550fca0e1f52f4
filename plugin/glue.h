// The plugin's only way back into the host. Each glue function resolves its
// service through gResolver on first use and keeps the address; while the host
// does not offer the service the glue does nothing and yields 0 or nil, and it
// asks again on the next call.
#pragma once

#include <atomic>
#include <cstdint>

#include "sdk/plugin_sdk.h"

extern std::atomic<REALResolver> gResolver;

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

void REALLockObject(REALobject obj);
void REALUnlockObject(REALobject obj);
void REALLockString(REALstring str);
void REALUnlockString(REALstring str);
inline void REALLockObject(REALmemoryBlock mb) { REALLockObject(reinterpret_cast<REALobject>(mb)); }
inline void REALUnlockObject(REALmemoryBlock mb) {
  REALUnlockObject(reinterpret_cast<REALobject>(mb));
}
inline void REALLockObject(REALarray a) { REALLockObject(reinterpret_cast<REALobject>(a)); }
inline void REALUnlockObject(REALarray a) { REALUnlockObject(reinterpret_cast<REALobject>(a)); }

void* REALMemoryBlockGetPtr(REALmemoryBlock mb);
int64_t REALMemoryBlockGetSize(REALmemoryBlock mb);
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
