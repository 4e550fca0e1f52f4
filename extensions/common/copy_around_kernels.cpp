// The portable table (plain memmove) and the choice of table.
#include <cstdint>
#include <cstring>

#include "extensions/common/copy_around_internal.h"
#include "simd/dispatch.h"

namespace jqx::copy_around_internal {

namespace {
void Move(uint8_t* d, const uint8_t* s, size_t n) { std::memmove(d, s, n); }
const CopyAroundKernels kPortable = {.move = &Move, .from = SIZE_MAX};
}  // namespace

const CopyAroundKernels& CopyAroundKernelsFor(simd::Level level) {
  return simd::PickTable(level, &CopyAroundVectorKernels, kPortable);
}

const simd::ChosenTable<CopyAroundKernels> gCopiesAround(&CopyAroundKernelsFor);

}  // namespace jqx::copy_around_internal
