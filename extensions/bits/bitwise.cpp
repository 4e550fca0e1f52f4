// Bitwise combination of whole blocks into a passed or a new destination.
#include "extensions/bits/bitwise.h"

#include "extensions/bits/bitwise_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"

namespace {

using jqx::bitwise_internal::Op;

// The values index kTraits, so a new member needs its row at the same position there, as well as a
// case in the switch of CombineBlocks.
enum class Member { kExtract, kAndBits, kAndBitsMask, kAnd, kOr, kXor };

struct Traits {
  const char* name;
  bool second;          // combines with a second block
  bool logsMask;        // logs the Mask argument on entry
  bool logsSourceSize;  // logs the source size once sizes are known
  bool logsSecondSize;  // logs the second size then too
  bool wideSplit;       // logs n / 8 and n % 8 as 64-bit values
};

// Rows stand in the order of Member: kAndBitsMask has value 2 and so reads the third row. Nothing
// checks this at compile time.
constexpr Traits kTraits[] = {
    {"ExtractBits64JQX", false, true, true, false, true},
    {"AndBits64JQX", true, false, false, false, true},
    {"AndBitsMask64JQX", true, true, true, true, true},
    {"BitwiseAndJQX", true, false, true, true, false},
    {"BitwiseOrJQX", true, false, true, true, false},
    {"BitwiseXOrJQX", true, false, true, true, false},
};

// Logs which pointer was nil when debugging is on, then raises. It only reports, so each caller
// must still return nullptr itself and give back what it holds.
void RaiseNil(bool debug, const char* what, const char* message) {
  if (debug) LogMessageX("%s%s %s", kLogPrefix, what, "is nil");
  RaiseException("NilObjectException", message);
}

// The one sequence of the family. Sizes are taken as 64-bit values by every
// member, and a passed destination shorter than n receives only what it holds.
inline __attribute__((always_inline)) REALmemoryBlock CombineBlocks(Member member,
                                                                    REALmemoryBlock source,
                                                                    REALmemoryBlock second,
                                                                    int64_t mask,
                                                                    REALmemoryBlock dest) {
  // Each public function passes a constant member, so with the forced inlining the compiler can
  // settle the row, its flags and the final switch for each of them.
  const Traits& m = kTraits[static_cast<int>(member)];
  const bool debug = DebugOn();
  if (debug) {
    LogMessageX("%s%s", kLogPrefix, m.name);
    if (m.logsMask) LogMessageX("%s%s %lld", kLogPrefix, "mask", static_cast<long long>(mask));
  }
  if (source == nullptr) {
    RaiseNil(debug, "source", "Source Memoryblock is nil");
    return nullptr;
  }
  if (m.second && second == nullptr) {
    RaiseNil(debug, "second", "Second Memoryblock is nil");
    return nullptr;
  }
  const int64_t sourceSize = REALMemoryBlockGetSize(source);
  // An empty source gives nil without an exception, unlike a nil one. This comes before the
  // destination is locked or created, so there is nothing to release.
  if (sourceSize <= 0) return nullptr;
  int64_t secondSize = 0;
  if (m.second) {
    secondSize = REALMemoryBlockGetSize(second);
    if (secondSize <= 0) return nullptr;
  }
  if (debug) {
    if (m.logsSourceSize)
      LogMessageX("%s%s %d", kLogPrefix, "SourceSize", static_cast<int>(sourceSize));
    if (m.logsSecondSize)
      LogMessageX("%s%s %d", kLogPrefix, "SecondSize", static_cast<int>(secondSize));
  }
  // Only positions present in both inputs are combined: sizes 10 and 6 give n = 6, which is also
  // the size of a new destination.
  int64_t n = m.second && secondSize < sourceSize ? secondSize : sourceSize;

  const bool passed = dest != nullptr;
  if (passed) {
    // From here on this function holds a reference to dest, which goes to the caller with the
    // result or is dropped on the failure path.
    REALLockObject(dest);  // handed back as the result
  } else {
    dest = NewBlockUnderHandler(n);
  }
  // Only the low eight bits of the mask count, the same for each byte of the block: 0x10F acts as
  // 0x0F.
  const auto maskByte = static_cast<uint8_t>(mask);
  if (debug && member == Member::kExtract) {
    // The multiplication copies the byte into all eight bytes of the word, so 0x0F is logged as
    // the decimal value of 0x0F0F0F0F0F0F0F0F.
    LogMessageX("%s%s %llu", kLogPrefix, "Mask",
                static_cast<unsigned long long>(maskByte * 0x0101010101010101ull));
  }

  auto* sp = static_cast<uint8_t*>(REALMemoryBlockGetPtr(source));
  auto* tp = m.second ? static_cast<uint8_t*>(REALMemoryBlockGetPtr(second)) : nullptr;
  // A failed allocation leaves dest null, which becomes a null dp here and is reported as a nil
  // destination below.
  auto* dp = dest != nullptr ? static_cast<uint8_t*>(REALMemoryBlockGetPtr(dest)) : nullptr;
  if (sp == nullptr || dp == nullptr || (m.second && tp == nullptr)) {
    if (sp == nullptr) {
      RaiseNil(debug, "sp", "Source Memoryblock is nil");
    } else if (dp == nullptr) {
      RaiseNil(debug, "dp", "Destination Memoryblock is nil");
    } else {
      RaiseNil(debug, "tp", "Second Memoryblock is nil");
    }
    // Balances the lock on a passed destination and lets go of a newly created one; a failed
    // allocation leaves nothing to release.
    if (dest != nullptr) REALUnlockObject(dest);
    return nullptr;
  }
  if (passed) {
    const int64_t destSize = REALMemoryBlockGetSize(dest);
    // With n = 6, a destination of 4 bytes lowers n to 4. A reported size of 0 or less leaves n
    // unchanged, and the caller must then provide room for n bytes.
    if (destSize > 0 && destSize < n) n = destSize;
  }
  if (debug) {
    if (m.wideSplit) {
      LogMessageX("%s%s %lld, %lld", kLogPrefix, "SourceSize", static_cast<long long>(n / 8),
                  static_cast<long long>(n % 8));
    } else {
      LogMessageX("%s%s %d, %d", kLogPrefix, "SourceSize", static_cast<int>(n / 8),
                  static_cast<int>(n % 8));
    }
  }

  // n is above 0 here, since both input sizes were checked and only a positive destSize can
  // replace it. The destination may be one of the inputs; the kernels choose their path by
  // comparing the pointers.
  const auto count = static_cast<size_t>(n);
  switch (member) {
    case Member::kExtract:
      jqx::bitwise_internal::ExtractBits(sp, dp, count, maskByte);
      break;
    case Member::kAndBits:
      jqx::bitwise_internal::AndBits(sp, tp, dp, count, 0xFF);
      break;
    case Member::kAndBitsMask:
      jqx::bitwise_internal::AndBits(sp, tp, dp, count, maskByte);
      break;
    case Member::kAnd:
      jqx::bitwise_internal::Combine(Op::kAnd, sp, tp, dp, count);
      break;
    case Member::kOr:
      jqx::bitwise_internal::Combine(Op::kOr, sp, tp, dp, count);
      break;
    case Member::kXor:
      jqx::bitwise_internal::Combine(Op::kXor, sp, tp, dp, count);
      break;
  }
  return dest;
}

}  // namespace

REALmemoryBlock ExtractBits64JQX(REALmemoryBlock mb, int64_t mask, REALmemoryBlock dest) {
  return CombineBlocks(Member::kExtract, mb, nullptr, mask, dest);
}

// Moves the common bits into the result and changes both inputs: 0x3C and 0x0F give 0x0C and leave
// 0x30 and 0x03 behind.
REALmemoryBlock AndBits64JQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kAndBits, mb, second, 0xFF, dest);
}

// Bits outside the mask stay in both inputs: 0x3C and 0x0F with mask 0x04 give 0x04 and leave 0x38
// and 0x0B.
REALmemoryBlock AndBitsMask64JQX(REALmemoryBlock mb, REALmemoryBlock second, int64_t mask,
                                 REALmemoryBlock dest) {
  return CombineBlocks(Member::kAndBitsMask, mb, second, mask, dest);
}

REALmemoryBlock BitwiseAndJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kAnd, mb, second, 0, dest);
}

REALmemoryBlock BitwiseOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kOr, mb, second, 0, dest);
}

REALmemoryBlock BitwiseXOrJQX(REALmemoryBlock mb, REALmemoryBlock second, REALmemoryBlock dest) {
  return CombineBlocks(Member::kXor, mb, second, 0, dest);
}
