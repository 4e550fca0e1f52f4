/*
 * Reads, writes and cuts byte ranges of a host memory block. Each method takes data and size
 * through BlockBytes, has a rule from slicing_internal turn the request into a verdict or a byte
 * count, and only then touches the bytes. A request that leaves nothing to do ends quietly with 0,
 * nil or no write. The slices and the join also raise NilObjectException for a nil block, and
 * return nil after raising.
 */
#include "extensions/bytes/slicing.h"

#include <cstring>

#include "extensions/bytes/slicing_internal.h"
#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"
#include "frame/text.h"

namespace si = jqx::slicing_internal;

namespace {

constexpr const char* kNilBlock = "memoryblock is nil";

}  // namespace

// An offset equal to the size is accepted as an end address: a 16-byte block takes 0 to 16 and
// answers 0 for 17.
uint64_t AddressJQX(REALmemoryBlock mb, int64_t offset) {
  const BlockBytes b(mb);
  if (!si::AddressInRange(b.size, offset)) return 0;
  // Integer arithmetic: a block without data yields the offset itself.
  return reinterpret_cast<uintptr_t>(b.data) + static_cast<uint64_t>(offset);
}

void* AddressPtrJQX(REALmemoryBlock mb, int64_t offset) {
  // A refused offset arrives here as 0 and so becomes a null pointer.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(AddressJQX(mb, offset)));
}

REALstring getOSType(REALmemoryBlock mb, int64_t offset) {
  const BlockBytes b(mb);
  // All four bytes must fit: a 10-byte block takes offsets 0 to 6.
  if (b.data == nullptr || !si::CodeFits(b.size, offset)) return nullptr;
  uint32_t code;
  // memcpy because the offset may be unaligned. The code is in the machine's byte order, so on a
  // little-endian one "ABCD" (0x41424344) lies in the block as 44 43 42 41.
  std::memcpy(&code, b.data + offset, sizeof code);
  uint8_t text[4];
  si::CodeToText(code, text);
  // The OR has its top bit set as soon as one of the four bytes is above 127.
  const bool ascii = ((text[0] | text[1] | text[2] | text[3]) & 0x80) == 0;
  return REALBuildUnicodeString(text, 4,
                                ascii ? kREALTextEncodingASCII : kREALTextEncodingMacRoman);
}

void setOSType(REALmemoryBlock mb, int64_t offset, REALstring value) {
  const BlockBytes b(mb);
  if (b.data == nullptr || !si::CodeFits(b.size, offset)) return;
  uint32_t code;
  {
    rbText text(value);
    // A negative length leads to a conversion, so length and address are asked for only
    // afterwards.
    if (text.length(rbText::kMacRoman) < 0) text.ConvertMacRoman();
    const int64_t n = text.length(rbText::kMacRoman);
    const auto* p = static_cast<const uint8_t*>(text.address(rbText::kMacRoman));
    // Empty text still writes a code, four spaces; "AB" gives 0x20204142.
    code = si::CodeFromText(p, p != nullptr && n > 0 ? n : 0);
  }
  std::memcpy(b.data + offset, &code, sizeof code);
}

REALstring getString(REALmemoryBlock mb, int64_t offset, int64_t numBytes) {
  const BlockBytes b(mb);
  const int64_t n = si::StringReadCount(b.size, offset, numBytes);
  if (b.data == nullptr || n <= 0) return nullptr;
  return REALBuildUnicodeString(b.data + offset, n, kREALTextEncodingUnknown);
}

void setString(REALmemoryBlock mb, REALstring str, int64_t offset) {
  const BlockBytes b(mb);
  if (b.data == nullptr || str == nullptr || offset < 0) return;
  const rbData s(str);
  // A string that runs past a known end is cut: five bytes at offset 8 of a 10-byte block write
  // two.
  const int64_t n = si::StringWriteCount(b.size, offset, s.length());
  if (n <= 0) return;
  std::memmove(b.data + offset, s.data(), static_cast<size_t>(n));
}

REALmemoryBlock getMid1(REALmemoryBlock mb, int64_t offset) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", kNilBlock);
    return nullptr;
  }
  const BlockBytes b(mb);
  // The whole size serves as the length and the clip trims it: offset 4 of 10 bytes gives 6.
  const int64_t n = si::MidCount(b.size, offset, b.size);
  if (b.data == nullptr || n <= 0) return nullptr;
  return REALBuildMemoryblock(b.data + offset, n);
}

REALmemoryBlock getMid2(REALmemoryBlock mb, int64_t offset, int64_t length) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", kNilBlock);
    return nullptr;
  }
  const BlockBytes b(mb);
  const int64_t n = si::MidCount(b.size, offset, length);
  if (b.data == nullptr || n <= 0) return nullptr;
  return REALBuildMemoryblock(b.data + offset, n);
}

REALmemoryBlock getLeft(REALmemoryBlock mb, int64_t length) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", kNilBlock);
    return nullptr;
  }
  const BlockBytes b(mb);
  const int64_t n = si::EdgeCount(b.size, length);
  if (b.data == nullptr || n <= 0) return nullptr;
  return REALBuildMemoryblock(b.data, n);
}

REALmemoryBlock getRight(REALmemoryBlock mb, int64_t length) {
  if (mb == nullptr) {
    RaiseException("NilObjectException", kNilBlock);
    return nullptr;
  }
  const BlockBytes b(mb);
  const int64_t n = si::EdgeCount(b.size, length);
  if (b.data == nullptr || n <= 0) return nullptr;
  // Length 3 of 10 bytes starts at 7; a length above the size starts at 0.
  return REALBuildMemoryblock(b.data + (b.size - n), n);
}

REALmemoryBlock getAppend(REALmemoryBlock mb, REALmemoryBlock other) {
  if (mb == nullptr || other == nullptr) {
    RaiseException("NilObjectException", kNilBlock);
    return nullptr;
  }
  const BlockBytes first(mb);
  const BlockBytes second(other);
  // A side of size 0 or less counts as empty, so the other alone makes the result.
  if (first.size <= 0 && second.size <= 0) return nullptr;
  if (first.size <= 0) return REALBuildMemoryblock(second.data, second.size);
  if (second.size <= 0) return REALBuildMemoryblock(first.data, first.size);
  // A side that reports a size but no bytes cannot be copied from.
  if (first.data == nullptr || second.data == nullptr) return nullptr;
  int64_t total;
  if (!si::JoinedSize(first.size, second.size, &total)) return nullptr;
  // No C++ exception may reach the host, so each becomes a host exception and the method returns
  // nil.
  try {
    REALmemoryBlock joined = NewBlockUnderHandler(total);
    if (joined == nullptr) return nullptr;
    auto* p = static_cast<uint8_t*>(REALMemoryBlockGetPtr(joined));
    if (p == nullptr) {
      // This method still holds the new block, so it must release it before giving up.
      REALUnlockObject(joined);
      return nullptr;
    }
    std::memcpy(p, first.data, static_cast<size_t>(first.size));
    std::memcpy(p + first.size, second.data, static_cast<size_t>(second.size));
    return joined;
  } catch (const std::exception& e) {
    RaiseRuntimeException(e);
  } catch (...) {
    RaiseException("RuntimeException", "Sorry, but there was an unnamed C++ Exception.");
  }
  return nullptr;
}
