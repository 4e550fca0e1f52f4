// Numeric anchors: each element rule as the plain loop a compiler makes the
// most of (built with -O3 -march=x86-64-v3), divisors as constants.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jqxanchor {
namespace {

template <unsigned kDivisor>
void NarrowBy(const uint8_t* src, uint8_t* dst, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint16_t x;
    std::memcpy(&x, src + 2 * i, 2);
    dst[i] = static_cast<uint8_t>(x / kDivisor);
  }
}

template <class T, bool kMax>
void MinMaxLoop(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t bytes) {
  const size_t n = bytes / sizeof(T);
  for (size_t i = 0; i < n; ++i) {
    T x, y;
    std::memcpy(&x, a + i * sizeof(T), sizeof(T));
    std::memcpy(&y, b + i * sizeof(T), sizeof(T));
    const T r = kMax ? (x > y ? x : y) : (x < y ? x : y);
    std::memcpy(d + i * sizeof(T), &r, sizeof(T));
  }
}

}  // namespace

void NarrowBy257(const uint8_t* src, uint8_t* dst, size_t count) { NarrowBy<257>(src, dst, count); }
void NarrowBy256(const uint8_t* src, uint8_t* dst, size_t count) { NarrowBy<256>(src, dst, count); }
void NarrowBy16(const uint8_t* src, uint8_t* dst, size_t count) { NarrowBy<16>(src, dst, count); }

void WidenBy257(const uint8_t* src, uint8_t* dst, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = static_cast<uint16_t>(src[i] * 257u);
    std::memcpy(dst + 2 * i, &v, 2);
  }
}

// Written as a select so that the compiler can vectorise the whole loop.
void Scale16(uint8_t* p, size_t count, double factor, int64_t over) {
  for (size_t i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    const double s = v * factor;
    const uint16_t scaled = s >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(s);
    const uint16_t r = (over < 0 || v > over) ? scaled : v;
    std::memcpy(p + 2 * i, &r, 2);
  }
}

// The scalar table loop: the 256 scaled values, then one lookup per byte.
__attribute__((optimize("no-tree-vectorize"))) void TableScale8(uint8_t* p, size_t n,
                                                                double factor) {
  uint8_t t[256];
  for (unsigned v = 0; v < 256; ++v) {
    const double s = v * factor;
    t[v] = s >= 255.0 ? uint8_t{255} : static_cast<uint8_t>(s);
  }
  for (size_t i = 0; i < n; ++i) p[i] = t[p[i]];
}

using MinMaxAnchor = void (*)(uint8_t*, const uint8_t*, const uint8_t*, size_t);

// Indexed by width (0..3 for 8..64 bits), signedness, then min/max.
MinMaxAnchor MinMaxAnchors(int width_index, bool is_signed, bool is_max) {
  static constexpr MinMaxAnchor kTable[4][2][2] = {
      {{MinMaxLoop<uint8_t, false>, MinMaxLoop<uint8_t, true>},
       {MinMaxLoop<int8_t, false>, MinMaxLoop<int8_t, true>}},
      {{MinMaxLoop<uint16_t, false>, MinMaxLoop<uint16_t, true>},
       {MinMaxLoop<int16_t, false>, MinMaxLoop<int16_t, true>}},
      {{MinMaxLoop<uint32_t, false>, MinMaxLoop<uint32_t, true>},
       {MinMaxLoop<int32_t, false>, MinMaxLoop<int32_t, true>}},
      {{MinMaxLoop<uint64_t, false>, MinMaxLoop<uint64_t, true>},
       {MinMaxLoop<int64_t, false>, MinMaxLoop<int64_t, true>}},
  };
  return kTable[width_index][is_signed][is_max];
}

}  // namespace jqxanchor
