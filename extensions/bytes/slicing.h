// Slicing, strings and addresses.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT uint64_t AddressJQX(REALmemoryBlock mb, int64_t offset);
JQX_UNTIL_BUILT void* AddressPtrJQX(REALmemoryBlock mb, int64_t offset);
JQX_UNTIL_BUILT REALstring getOSType(REALmemoryBlock mb, int64_t offset);
JQX_UNTIL_BUILT void setOSType(REALmemoryBlock mb, int64_t offset, REALstring value);
JQX_UNTIL_BUILT REALstring getString(REALmemoryBlock mb, int64_t offset, int64_t numBytes);
JQX_UNTIL_BUILT void setString(REALmemoryBlock mb, REALstring str, int64_t offset);
JQX_UNTIL_BUILT REALmemoryBlock getMid1(REALmemoryBlock mb, int64_t offset);
JQX_UNTIL_BUILT REALmemoryBlock getMid2(REALmemoryBlock mb, int64_t offset, int64_t length);
JQX_UNTIL_BUILT REALmemoryBlock getLeft(REALmemoryBlock mb, int64_t length);
JQX_UNTIL_BUILT REALmemoryBlock getRight(REALmemoryBlock mb, int64_t length);
JQX_UNTIL_BUILT REALmemoryBlock getAppend(REALmemoryBlock mb, REALmemoryBlock other);
