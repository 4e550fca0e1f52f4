// What the descriptor check of one descriptor at one level reports: the first
// operation whose result differs from its lane rule, with the inputs, and how
// many results were compared. tests/simd/descriptor_ops-inl.h fills it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace descriptor_ops {

struct Outcome {
  size_t compared = 0;
  const char* op = nullptr;  // nullptr: every result matched its rule
  size_t bytes = 0;          // of the vectors below
  uint8_t a[64] = {}, b[64] = {}, got[64] = {}, want[64] = {};
};

// The failure as a test reports it: the operation, its inputs and both results in hex.
inline std::string Report(const Outcome& o) {
  if (o.op == nullptr) return "every result matched its rule";
  auto hex = [&](const uint8_t* p) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < o.bytes; ++i) {
      std::snprintf(buf, sizeof buf, "%02X%s", p[i], i + 1 < o.bytes ? " " : "");
      s += buf;
    }
    return s;
  };
  return std::string(o.op) + " differs from its rule\n  a    " + hex(o.a) + "\n  b    " + hex(o.b) +
         "\n  got  " + hex(o.got) + "\n  want " + hex(o.want);
}

}  // namespace descriptor_ops
