// The definition tables handed to the host, in registration order.
#pragma once
#include <cstddef>

#include "sdk/boundary.h"
#include "sdk/plugin_sdk.h"

// The C++ signatures of a row's function and setter (empty when it has none).
struct RowTypes {
  Signature function;
  Signature setter;
};

extern REALclassDefinition memBlkClassM;
extern REALmethodDefinition memoryblockMethods[];
extern const size_t kMemoryblockMethodCount;
extern const RowTypes kMemoryblockMethodTypes[];
extern REALmethodDefinition globalsMethods[];
extern const size_t kGlobalsMethodCount;
extern const RowTypes kGlobalsMethodTypes[];
extern REALclassDefinition MemClass;
extern REALmethodDefinition MemMethods[];
extern const size_t kMemMethodCount;
extern const RowTypes kMemMethodTypes[];
extern REALproperty MemProperties[];
extern const size_t kMemPropertyCount;
extern const RowTypes kMemPropertyTypes[];
extern REALproperty DebuggingSharedProperties[];
extern const RowTypes kDebuggingPropertyTypes[];
extern REALattribute DebuggingHiddenAttributes[];
