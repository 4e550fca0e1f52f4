// The portable element-wise minimum and maximum, and the choice of table.
#include "extensions/numeric/minmax_internal.h"
#include "simd/dispatch.h"

namespace jqx::minmax_internal {
namespace {

template <class T, bool kMax>
struct PortableEntry {
  static bool Run(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t bytes) {
    MinMaxElements<T, kMax>(dst, a, b, 0, bytes / sizeof(T));
    return true;
  }
};

constexpr MinMaxKernels kPortable = MakeMinMaxKernels<PortableEntry>();

}  // namespace

const MinMaxKernels& MinMaxKernelsFor(simd::Level level) {
  return simd::PickTable(level, &MinMaxVectorKernels, kPortable);
}

const simd::ChosenTable<MinMaxKernels> gMinMaxes(&MinMaxKernelsFor);

}  // namespace jqx::minmax_internal
