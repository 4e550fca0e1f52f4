// The CRC-32 of ZIP archives (zlib's): the one the package reader checks and
// the packer writes.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zip {

inline uint32_t Crc32(const uint8_t* bytes, size_t n) {
  uLong c = crc32(0L, Z_NULL, 0);
  // zlib counts in uInt: a larger buffer goes in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < n;) {
    const size_t piece = std::min(n - at, kPiece);
    c = crc32(c, bytes + at, static_cast<uInt>(piece));
    at += piece;
  }
  return static_cast<uint32_t>(c);
}

}  // namespace zip
