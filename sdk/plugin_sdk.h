// Our own stand-in for the host's plugin SDK: the handles, the resolver and the
// definition records that the plugin hands to the host. The plugin and the
// emulated host both include this file; nothing else defines these layouts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opaque handles. A memory block and an array are host objects too; the plugin
// converts them to REALobject only to take or give up a reference.
typedef struct REALobjectStruct* REALobject;
typedef struct REALmemoryBlockStruct* REALmemoryBlock;
typedef struct REALstringStruct* REALstring;
typedef struct REALarrayStruct* REALarray;

// Any registered function; the host casts it to the declared signature.
typedef void (*REALproc)(void);

// Entry name in, service address (or nil) out.
typedef void* (*REALResolver)(const char* entryName);

typedef struct REALattribute {
  const char* name;
  const char* value;
} REALattribute;

typedef struct REALmethodDefinition {
  REALproc function;
  REALproc setterFunction;  // nil unless the method also has an assigning form
  const char* declaration;  // Xojo syntax
  uint32_t mFlags;
  uint32_t attributeCount;
  REALattribute* attributes;
} REALmethodDefinition;

typedef struct REALproperty {
  const char* group;
  const char* name;
  const char* type;
  uint32_t flags;
  REALproc getter;
  REALproc setter;  // nil for read-only properties
  intptr_t param;
  REALproc editor;
  int32_t enumCount;
  const char** enumEntries;
  uint32_t attributeCount;
  REALattribute* attributes;
} REALproperty;

typedef struct REALconstant {
  const char* declaration;
  uint32_t flags;
  uint32_t attributeCount;
  REALattribute* attributes;
} REALconstant;

typedef struct REALenum {
  const char* name;
  const char* type;
  uint32_t mFlags;
  const char** fields;
  uint32_t numFields;
  uint32_t attributeCount;
  REALattribute* attributes;
} REALenum;

typedef struct REALstructure {
  const char* name;
  uint32_t mFlags;
  const char** fields;
  uint32_t numFields;
  uint32_t attributeCount;
  REALattribute* attributes;
} REALstructure;

typedef struct REALclassDefinition {
  uint32_t version;
  const char* name;
  const char* superName;
  uint32_t dataSize;
  uint32_t forSystemUse;
  REALproc constructor;
  REALproc destructor;
  REALproperty* properties;
  uint32_t propertyCount;
  REALmethodDefinition* methods;
  uint32_t methodCount;
  REALconstant* constants;
  uint32_t constantCount;
  uint32_t mFlags;
  REALproperty* sharedProperties;
  uint32_t sharedPropertyCount;
  REALmethodDefinition* sharedMethods;
  uint32_t sharedMethodCount;
  REALattribute* attributes;
  uint32_t attributeCount;
} REALclassDefinition;

typedef struct REALmoduleDefinition {
  uint32_t version;
  const char* name;
  REALmethodDefinition* methods;
  uint32_t methodCount;
  REALconstant* constants;
  uint32_t constantCount;
  REALproperty* properties;
  uint32_t propertyCount;
  REALstructure* structures;
  uint32_t structureCount;
  REALenum* enums;
  uint32_t enumCount;
  REALattribute* attributes;
  uint32_t attributeCount;
  uint32_t mFlags;
} REALmoduleDefinition;

// What "PluginGetStringData" fills: a string's text in a wanted encoding.
// The host owns `data` until the record is handed to "PluginDisposeStringData".
typedef struct REALstringData {
  const void* data;
  size_t length;
  uint32_t encoding;
  void* hostPrivate;
} REALstringData;

// Host encoding numbers.
enum {
  kREALTextEncodingMacRoman = 0u,
  kREALTextEncodingUTF16 = 0x100u,
  kREALTextEncodingISOLatin1 = 0x201u,
  kREALTextEncodingWindowsLatin1 = 0x500u,
  kREALTextEncodingASCII = 0x600u,
  kREALTextEncodingUTF8 = 0x08000100u,
  kREALTextEncodingUTF32 = 0x0C000100u,
  kREALTextEncodingUTF16BE = 0x10000100u,
  kREALTextEncodingUTF16LE = 0x14000100u,
  kREALTextEncodingUTF32BE = 0x18000100u,
  kREALTextEncodingUTF32LE = 0x1C000100u,
  kREALTextEncodingUnknown = 0xFFFFu
};

// Array type code of an Integer array.
enum { kREALArrayTypeInteger = 11, kREALArrayTypeUInt8 = 3 };

// Signatures of the services, by entry name.
typedef double (*REALGetRBVersionProc)(void);        // "REALGetRBVersion"
typedef void (*RegisterPluginVersionProc)(int32_t);  // "RegisterPluginVersion"
typedef void (*REALRegisterClassProc)(
    REALclassDefinition*);  // "PluginRegisterClass", "PluginRegisterClassExtension"
typedef void (*REALRegisterModuleProc)(REALmoduleDefinition*);            // "PluginRegisterModule"
typedef void (*REALRegisterMethodProc)(REALmethodDefinition*);            // "PluginRegisterMethod"
typedef REALobject (*REALnewInstanceProc)(const char* className);         // "PluginNewInstance"
typedef void* (*REALLoadObjectMethodProc)(REALobject, const char* decl);  // "REALLoadObjectMethod"
typedef void* (*REALLoadGlobalMethodProc)(const char* module,
                                          const char* decl);  // "REALLoadGlobalMethod"
typedef bool (*REALSetPropValueStringProc)(REALobject, const char*,
                                           REALstring);  // "REALSetPropValueString"
typedef bool (*REALSetPropValueIntegerProc)(REALobject, const char*,
                                            int64_t);  // "REALSetPropValueInteger"
typedef void (*REALRaiseExceptionProc)(REALobject);    // "RuntimeRaiseException"
typedef void (*REALLockObjectProc)(REALobject);        // "REALLockObject", "REALUnlockObject"
typedef void (*REALLockStringProc)(REALstring);        // "REALLockString", "REALUnlockString"
typedef void* (*REALMemoryBlockGetPtrProc)(REALmemoryBlock);       // "memoryBlockGetPtr"
typedef int64_t (*REALMemoryBlockGetSizeProc)(REALmemoryBlock);    // "memoryBlockGetSize"
typedef REALmemoryBlock (*REALPtrToMemoryBlockProc)(const void*);  // "PtrToMemoryBlock"
typedef const char* (*REALGetStringContentsProc)(REALstring);      // "StringGetCString"
typedef int64_t (*REALStringLenBProc)(REALstring);  // framework "LenB( s as string ) as integer"
typedef bool (*REALGetStringDataProc)(REALstring, uint32_t,
                                      REALstringData*);           // "PluginGetStringData"
typedef void (*REALDisposeStringDataProc)(REALstringData*);       // "PluginDisposeStringData"
typedef REALstring (*REALBuildStringProc)(const char*, int32_t);  // "REALBuildString"
typedef REALstring (*REALBuildStringWithEncodingProc)(const char*, int32_t,
                                                      uint32_t);    // "REALBuildStringWithEncoding"
typedef uint32_t (*REALGetStringEncodingProc)(REALstring);          // "REALGetStringEncoding"
typedef void (*REALSetStringEncodingProc)(REALstring, uint32_t);    // "REALSetStringEncoding"
typedef REALstring (*REALConvertStringProc)(REALstring, uint32_t);  // "REALConvertString"
typedef void (*REALWorkProc)(void* argument);
typedef REALobject (*REALCallFunctionWithExceptionHandlerProc)(
    REALWorkProc, void*);  // "PluginCallFunctionWithExceptionHandler"
typedef REALarray (*REALCreateArrayProc)(
    int32_t type, int64_t upperBound);                 // "RuntimeArrayCreateSingleDimBoundedArray"
typedef int64_t (*REALGetArrayUBoundProc)(REALarray);  // "RuntimeUBound"
typedef int64_t (*REALIntegerArrayReader)(REALarray, int64_t index);
typedef void (*REALIntegerArrayWriter)(REALarray, int64_t value, int64_t index);
typedef REALIntegerArrayReader (*REALGetArrayValueIntegerProc)(
    REALarray);  // "PluginIntegerArrayGetProc"
typedef REALIntegerArrayWriter (*REALSetArrayValueIntegerProc)(
    REALarray);  // "PluginIntegerArraySetProc"

// The instance data of an object of a plugin class, as registered with its
// class definition (zero-filled when the object is made).
typedef void* (*REALGetClassDataProc)(REALobject, REALclassDefinition*);  // "PluginGetClassData"

#ifdef __cplusplus
}
#endif
