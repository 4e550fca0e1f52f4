// What the descriptor check of one descriptor at one level reports: the first
// operation whose result differs from its lane rule, with the inputs, and how
// many results were compared. tests/simd/descriptor_ops-inl.h fills it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace descriptor_ops {

struct Outcome {
  size_t compared = 0;
  const char* op = nullptr;  // nullptr: every result matched its rule
  size_t bytes = 0;          // of the vectors below
  uint8_t a[64] = {}, b[64] = {}, got[64] = {}, want[64] = {};
};

}  // namespace descriptor_ops
