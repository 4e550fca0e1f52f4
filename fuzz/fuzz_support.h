// Pieces the fuzz targets share: a failed invariant aborts with its reason
// (libFuzzer keeps the input), one emulated host per process whose failure
// reports count as failed invariants, and the readers of argument values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/host.h"

namespace jqxfuzz {

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
  }
}

inline host::Instance& Host() {
  static std::unique_ptr<host::Instance> h = [] {
    host::set_failure_reporter([](const std::string& m) { Check(false, m.c_str()); });
    return host::Instance::load({});
  }();
  return *h;
}

// The input read a byte at a time, zeros once it runs out.
struct ByteReader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
};

// The next (up to) 8 input bytes as a signed integer.
inline int64_t Take64(const uint8_t*& p, size_t& left) {
  int64_t v = 0;
  const size_t k = left < 8 ? left : 8;
  std::memcpy(&v, p, k);
  p += k;
  left -= k;
  return v;
}

// Mostly small values near the block's ends, sometimes anything.
inline int64_t Around(int64_t raw, int64_t size) {
  if ((raw & 3) == 0) return raw >> 2;
  return (raw >> 2) % (size + 9) - 4;
}

}  // namespace jqxfuzz
