// The definition tables handed to the host, in registration order.
#pragma once
#include <cstddef>

#include "sdk/plugin_sdk.h"

extern REALclassDefinition memBlkClassM;
extern REALmethodDefinition memoryblockMethods[];
extern const size_t kMemoryblockMethodCount;
extern REALmethodDefinition globalsMethods[];
extern const size_t kGlobalsMethodCount;
extern REALclassDefinition MemClass;
extern REALmethodDefinition MemMethods[];
extern REALproperty MemProperties[];
extern REALproperty DebuggingSharedProperties[];
extern REALattribute DebuggingHiddenAttributes[];
