// The CRC-32 of ZIP archives (polynomial 0xEDB88320, reflected, all ones in
// and out): the one the package reader checks and the packer writes.
// Header-only and C++17, so that the packer needs nothing but this file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zip {

inline uint32_t Crc32(const uint8_t* bytes, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace zip
