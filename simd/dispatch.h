// Choosing a family's kernel table by level. Each architecture's entry file
// of a family answers for the levels it has a table of; a level without one
// takes the next lower level's, and the scalar level the portable table.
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

}  // namespace jqx::simd
