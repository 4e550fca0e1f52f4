// The portable table (plain memmove and memset) and the choice of table.
#include <cstdint>
#include <cstring>

#include "extensions/common/copy_around_internal.h"
#include "simd/dispatch.h"

namespace jqx::copy_around_internal {

namespace {
// These wrappers drop the pointer that memmove and memset return, to match the table's signatures.
void Move(uint8_t* d, const uint8_t* s, size_t n) { std::memmove(d, s, n); }
void Fill(uint8_t* d, uint8_t b, size_t n) { std::memset(d, b, n); }
// The thresholds switch the table's functions off: a 4096-byte copy is neither at least SIZE_MAX
// nor below 0, so MoveBytes falls through to its own memmove. The entries are still filled in, so
// calling one directly works.
const CopyAroundKernels kPortable = {.move = &Move,
                                     .from = SIZE_MAX,
                                     .move_cached = &Move,
                                     .fill_cached = &Fill,
                                     .fill = &Fill,
                                     .fill_from = SIZE_MAX,
                                     .copy_cached_below = 0,
                                     .fill_cached_below = 0};
}  // namespace

const CopyAroundKernels& CopyAroundKernelsFor(simd::Level level) {
  return simd::PickTable(level, &CopyAroundVectorKernels, kPortable);
}

const simd::ChosenTable<CopyAroundKernels> gCopiesAround(&CopyAroundKernelsFor);

}  // namespace jqx::copy_around_internal
