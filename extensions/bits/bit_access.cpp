// Reading, setting and clearing single bits of a block.
#include "extensions/bits/bit_access.h"

#include "extensions/bits/bit_access_internal.h"
#include "frame/errors.h"
#include "frame/marshal.h"
#include "frame/range.h"

namespace {

using jqx::bits_internal::BitsIn;

// The receiver's bytes when `bit` may be used on them; raises and gives nil
// otherwise. A length of 0 is a block of unknown size: the caller's bit is
// trusted there.
uint8_t* BitByteBase(const BlockBytes& view, uint64_t bit, const char* method) {
  if (view.data == nullptr) {
    RaiseException("NilObjectException", "Memoryblock is nil?");
    return nullptr;
  }
  if (view.size != 0 &&
      !jqx::range::InBlock(BitsIn(view.size), static_cast<int64_t>(bit), 1, "Bit", "Bit", method)) {
    return nullptr;
  }
  return view.data;
}

}  // namespace

int64_t GetBitJQX(REALmemoryBlock mb, uint64_t bit) {
  const BlockBytes view(mb);
  const uint8_t* p = BitByteBase(view, bit, "GetBitJQX");
  return p != nullptr ? jqx::bits_internal::GetBit(p, bit) : 0;
}

bool IsBitSetJQX(REALmemoryBlock mb, uint64_t bit) { return GetBitJQX(mb, bit) == 1; }

// Any non-zero value sets the bit: only this one bit of the byte may change.
void SetBitJQX3(REALmemoryBlock mb, uint64_t bit, int64_t value) {
  const BlockBytes view(mb);
  if (uint8_t* p = BitByteBase(view, bit, "SetBitJQX")) {
    jqx::bits_internal::PutBit(p, bit, value != 0 ? 1u : 0u);
  }
}

void SetBitJQX2(REALmemoryBlock mb, uint64_t bit) { SetBitJQX3(mb, bit, 1); }

void SetBitJQXB(REALmemoryBlock mb, uint64_t bit, bool value) {
  SetBitJQX3(mb, bit, value ? 1 : 0);
}

void ClearBitJQX(REALmemoryBlock mb, uint64_t bit) { SetBitJQX3(mb, bit, 0); }
