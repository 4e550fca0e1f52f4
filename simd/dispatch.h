// Choosing a family's kernel table by level. Each architecture's entry file
// of a family answers for the levels it has a table of; a level without one
// takes the next lower level's, and the scalar level the portable table.
// ChosenTable holds the one a family's methods use.
#pragma once

#include "simd/level.h"

namespace jqx::simd {

template <class Table>
const Table& PickTable(Level l, const Table* (*vector_table)(Level), const Table& portable) {
  for (int k = l; k > kScalar; --k) {
    if (const Table* t = vector_table(static_cast<Level>(k))) return *t;
  }
  return portable;
}

// A family's table of Chosen(), read with one load. Defined once per family
// at namespace scope in its _kernels.cpp, so it is settled while the library
// loads, before any registered function runs:
//
//   const simd::ChosenTable<MirrorKernels> gMirrors(&MirrorKernelsFor);
template <class Table>
class ChosenTable {
 public:
  explicit ChosenTable(const Table& (*table_for)(Level)) : table_(&table_for(Chosen())) {}
  ChosenTable(const ChosenTable&) = delete;
  ChosenTable& operator=(const ChosenTable&) = delete;

  const Table& operator*() const { return *table_; }

 private:
  const Table* table_;
};

}  // namespace jqx::simd
