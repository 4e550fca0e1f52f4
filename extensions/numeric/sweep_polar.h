// Logarithmic sweep table and polar/cartesian conversion of float pairs.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

// Each function fills up to z eight-byte entries of the receiver from offsetByte on, cut to what
// fits a block of known size; a nil receiver raises NilObjectException.
void CalcLogSweepTable(REALmemoryBlock mb, int64_t offsetByte, int64_t z, int64_t lw1, int64_t lw2,
                       double t);
void ConvertPolarToCartesian(REALmemoryBlock mb, int64_t offsetByte, int64_t z,
                             REALmemoryBlock polarData);
void ConvertCartesianToPolar(REALmemoryBlock mb, int64_t offsetByte, int64_t z,
                             REALmemoryBlock cartesianData);
