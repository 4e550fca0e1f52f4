// Bit-family anchors: each element rule as the plain loop a compiler makes
// the most of (built with -O3 -march=x86-64-v3), and the classic 256-entry
// table loop for mirroring bits in bytes.
#include <cstddef>
#include <cstdint>

namespace jqxanchor {

namespace {

struct MirrorTable {
  uint8_t v[256];
  MirrorTable() {
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int k = 0; k < 8; ++k) r |= ((i >> k) & 1) << (7 - k);
      v[i] = static_cast<uint8_t>(r);
    }
  }
};

const MirrorTable kMirror;

}  // namespace

void XorLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = s[i] ^ t[i];
}

void AndLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = s[i] & t[i];
}

void OrLoop(const uint8_t* s, const uint8_t* t, uint8_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = s[i] | t[i];
}

void AndBitsLoop(uint8_t* s, uint8_t* t, uint8_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = s[i] & t[i];
    d[i] = c;
    s[i] = static_cast<uint8_t>(s[i] & ~c);
    t[i] = static_cast<uint8_t>(t[i] & ~c);
  }
}

void MirrorTableLoop(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = kMirror.v[p[i]];
}

void ExpandLoop(const uint8_t* s, size_t n, uint8_t* d, uint8_t low, uint8_t high) {
  for (size_t i = 0; i < n; ++i) {
    for (int j = 0; j < 8; ++j) d[8 * i + j] = ((s[i] >> (7 - j)) & 1) ? high : low;
  }
}

}  // namespace jqxanchor
