// Logarithmic sweep table and polar/cartesian conversion of float pairs.
#pragma once
#include <cstdint>
#include "plugin/pending.h"
#include "sdk/plugin_sdk.h"

JQX_UNTIL_BUILT void CalcLogSweepTable(REALmemoryBlock mb, int64_t offsetByte, int64_t z, int64_t lw1, int64_t lw2, double t);
JQX_UNTIL_BUILT void ConvertPolarToCartesian(REALmemoryBlock mb, int64_t offsetByte, int64_t z, REALmemoryBlock polarData);
JQX_UNTIL_BUILT void ConvertCartesianToPolar(REALmemoryBlock mb, int64_t offsetByte, int64_t z, REALmemoryBlock cartesianData);
