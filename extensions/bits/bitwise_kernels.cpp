// The portable combination (the word pass) and the choice of table.
#include "extensions/bits/bitwise_internal.h"
#include "simd/dispatch.h"

namespace jqx::bitwise_internal {

namespace {

// For n = 13 this is one 64-bit step and five single bytes. Starting at 0, the pass covers the
// whole range and needs no alignment, because the steps load and store through memcpy.
template <Op op>
void CombineWords(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  Words(CombineStep<op>{s, t, d}, 0, n);
}

void ExtractWords(const uint8_t* s, uint8_t* d, size_t n, uint8_t mask) {
  Words(ExtractStep{s, d, mask}, 0, n);
}

void AndBitsWords(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask) {
  Words(AndBitsStep{s, t, d, mask}, 0, n);
}

// The combine entries must follow the order of Op, whose value Combine uses as the index.
const BitwiseKernels kPortable = {
    .combine = {&CombineWords<Op::kAnd>, &CombineWords<Op::kOr>, &CombineWords<Op::kXor>},
    .extract = &ExtractWords,
    .and_bits = &AndBitsWords,
};

}  // namespace

const BitwiseKernels& BitwiseKernelsFor(simd::Level level) {
  return simd::PickTable(level, &BitwiseVectorKernels, kPortable);
}

const simd::ChosenTable<BitwiseKernels> gBitwise(&BitwiseKernelsFor);

}  // namespace jqx::bitwise_internal
