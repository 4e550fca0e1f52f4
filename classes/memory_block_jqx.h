// The class MemoryBlockJQX: a byte buffer the plugin allocates itself.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

// Instance data of every MemoryBlockJQX object (zero-filled by the host).
struct MemoryBlockJQXData {
  int64_t size;
  REALmemoryBlock view;
  void* storage;
};

extern REALclassDefinition MemClass;

JQX_UNTIL_BUILT bool Resize(REALobject obj, int64_t size);
JQX_UNTIL_BUILT void MemClose(REALobject obj);
JQX_UNTIL_BUILT bool CreateMem(REALobject obj, int64_t size);
JQX_UNTIL_BUILT void Constructor(REALobject obj);
JQX_UNTIL_BUILT void ConstructorSize(REALobject obj, int64_t size);
JQX_UNTIL_BUILT void ConstructorMem(REALobject obj, REALmemoryBlock mem);
JQX_UNTIL_BUILT void ConstructorMemSize(REALobject obj, REALmemoryBlock mem, int64_t size, int64_t offset);
JQX_UNTIL_BUILT void ConstructorStr(REALobject obj, REALstring str);
JQX_UNTIL_BUILT void ConstructorStrSize(REALobject obj, REALstring str, int64_t size, int64_t offset);
JQX_UNTIL_BUILT int64_t GetAddress(REALobject obj, intptr_t param);
JQX_UNTIL_BUILT int64_t GetSize(REALobject obj, intptr_t param);
JQX_UNTIL_BUILT REALmemoryBlock GetMemory(REALobject obj, intptr_t param);
