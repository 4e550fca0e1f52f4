// Slicing, strings and addresses.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

uint64_t AddressJQX(REALmemoryBlock mb, int64_t offset);
void* AddressPtrJQX(REALmemoryBlock mb, int64_t offset);
REALstring getOSType(REALmemoryBlock mb, int64_t offset);
void setOSType(REALmemoryBlock mb, int64_t offset, REALstring value);
// Nil when nothing can be read; the string is marked as unknown encoding.
REALstring getString(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
void setString(REALmemoryBlock mb, REALstring str, int64_t offset);
REALmemoryBlock getMid1(REALmemoryBlock mb, int64_t offset);
REALmemoryBlock getMid2(REALmemoryBlock mb, int64_t offset, int64_t length);
REALmemoryBlock getLeft(REALmemoryBlock mb, int64_t length);
REALmemoryBlock getRight(REALmemoryBlock mb, int64_t length);
// Leaves both inputs unchanged. An empty side yields a block built from the other alone, and two
// empty sides yield nil.
REALmemoryBlock getAppend(REALmemoryBlock mb, REALmemoryBlock other);
