// Byte-order anchors: the in-place rule as the plain loop a compiler makes the
// most of (built with -O3 -march=x86-64-v3).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqxanchor {

void BswapLoop16(uint8_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    v = __builtin_bswap16(v);
    std::memcpy(p + 2 * i, &v, 2);
  }
}

void BswapLoop32(uint8_t* p, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p + 4 * i, &v, 4);
  }
}

}  // namespace jqxanchor
