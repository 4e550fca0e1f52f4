// Direct access to host Integer and UInt8 arrays, decided once per process by
// a probe of the host's array layout.
#pragma once

#include <atomic>
#include <cstdint>

#include "sdk/plugin_sdk.h"

extern std::atomic<bool> ArrayAccessTested;
extern std::atomic<bool> ArrayAccessSuccess;

// Runs the probe once per process, the first time it is needed.
void ArrayProbeStep();
void TestArray(REALarray arr);

// Element access of an Integer array: direct after a passed probe, through the
// host's reader and writer otherwise. Out-of-bounds indices raise.
void ArrayWriteInteger(REALarray arr, int64_t index, int64_t value);
int64_t ArrayReadInteger(REALarray arr, int64_t index);

// Element storage of a host array as the passed probe found it, or nil when
// the probe failed or the array has no storage.
const void* ArrayElementStorage(REALarray arr);
