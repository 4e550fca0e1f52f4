// Kernels behind the bitwise combination of whole blocks. Each gives the
// byte-wise result when its blocks are the same or apart; when a block
// partially overlaps another, the result is that of one ascending pass over
// n / 8 words of 64 bits followed by the n % 8 remaining bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jqx::bitwise_internal {

enum class Op { kAnd, kOr, kXor };

// d[i] = s[i] op t[i] for i < n.
void Combine(Op op, const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n);

// d[i] = s[i] AND mask for i < n.
void ExtractBits(const uint8_t* s, uint8_t* d, size_t n, uint8_t mask);

// Takes the common bits out of s and t: c = s[i] AND t[i] AND mask, d[i] = c,
// then s[i] and t[i] lose the bits of c. Each word (and each tail byte) stores
// d, then re-reads and stores s, then re-reads and stores t, so a d that is s
// or t ends up all zero.
void AndBits(uint8_t* s, uint8_t* t, uint8_t* d, size_t n, uint8_t mask);

}  // namespace jqx::bitwise_internal
