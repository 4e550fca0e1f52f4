// The class MemoryBlockJQX: a byte buffer the plugin allocates itself.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

// Instance data of every MemoryBlockJQX object (zero-filled by the host).
struct MemoryBlockJQXData {
  int64_t size;
  REALmemoryBlock view;
  void* storage;
};

extern REALclassDefinition MemClass;

bool Resize(REALobject obj, int64_t size);
void MemClose(REALobject obj);
bool CreateMem(REALobject obj, int64_t size);
void Constructor(REALobject obj);
void ConstructorSize(REALobject obj, int64_t size);
void ConstructorMem(REALobject obj, REALmemoryBlock mem);
void ConstructorMemSize(REALobject obj, REALmemoryBlock mem, int64_t size, int64_t offset);
void ConstructorStr(REALobject obj, REALstring str);
void ConstructorStrSize(REALobject obj, REALstring str, int64_t size, int64_t offset);
int64_t GetAddress(REALobject obj, intptr_t param);
int64_t GetSize(REALobject obj, intptr_t param);
REALmemoryBlock GetMemory(REALobject obj, intptr_t param);
