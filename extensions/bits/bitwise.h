// Bitwise combination of whole blocks into a passed or new destination.
#pragma once
#include <cstdint>

#include "sdk/plugin_sdk.h"

// Declares six operations that mask or combine whole memory blocks. Each covers only as many bytes
// as its shortest block holds and returns nil for nil or empty input; the AndBits pair also clears
// the moved bits in both inputs.
REALmemoryBlock ExtractBits64JQX(REALmemoryBlock mb, int64_t mask, REALmemoryBlock dest);
REALmemoryBlock AndBits64JQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
REALmemoryBlock AndBitsMask64JQX(REALmemoryBlock mb, REALmemoryBlock second, int64_t mask,
                                 REALmemoryBlock dest);
REALmemoryBlock BitwiseAndJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
REALmemoryBlock BitwiseOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
REALmemoryBlock BitwiseXOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest);
