/*
 * Converts between host strings or memory blocks and plain bytes. A new block is made by a work
 * function that runs under the host's exception handler and passes its result through a
 * BlockRequest; the bytes are copied in afterwards. Strings get an encoding chosen from the
 * request and the bytes, and UTF-16 input is turned into UTF-8. A block that cannot be made raises
 * a host exception, while a string the host does not build just gives nil.
 */
#include "plugin/marshal.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "plugin/errors.h"
#include "plugin/glue.h"
#include "plugin/plugin_state.h"

// ---------------------------------------------------------------- rbData

rbData::rbData(REALstring s) {
  if (s == nullptr) return;
  // The reference is taken before the address is read, so the bytes stay in place for the life of
  // the view.
  REALLockString(s);
  string_ = s;
  data_ = reinterpret_cast<uint8_t*>(const_cast<char*>(REALGetStringContents(s)));
  const int64_t n = REALStringLenB(s);
  length_ = n > 0 ? n : 0;
  // A reported length of 12 without an address becomes 0, so a loop bounded by length() does not
  // touch nil.
  if (data_ == nullptr && length_ != 0) {
    length_ = 0;
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "data is NULL, so size fixed to zero.");
  }
}

// ---------------------------------------------------------------- blocks

void REALNewMemoryBlockWork(void* request) {
  // The callback returns nothing, so the result travels in the request. An early return leaves
  // block nil, which the caller reads as failure.
  auto* r = static_cast<BlockRequest*>(request);
  REALobject obj = REALnewInstance("MemoryBlock");
  if (obj == nullptr) return;
  using Ctor = void (*)(REALobject, int64_t);
  // REALnewInstance has no way to pass a size, so the constructor is called by hand.
  auto ctor = reinterpret_cast<Ctor>(REALLoadObjectMethod(obj, "Constructor(bytes as Integer)"));
  if (ctor == nullptr) {
    REALUnlockObject(obj);
    return;
  }
  ctor(obj, r->size);
  auto mb = reinterpret_cast<REALmemoryBlock>(obj);
  // The reported size shows whether the constructor worked: asked for 1000 bytes but reporting 0,
  // the object is released.
  if (REALMemoryBlockGetSize(mb) >= r->size) {
    r->block = mb;
  } else {
    REALUnlockObject(obj);
  }
}

REALmemoryBlock NewBlockUnderHandler(int64_t size) {
  BlockRequest request;
  request.size = size;
  bool resolved = false;
  REALobject caught =
      REALCallFunctionWithExceptionHandler(&REALNewMemoryBlockWork, &request, &resolved);
  // Without the service the work has not run yet, so it runs here directly. A caught exception is
  // just released, because REALBuildMemoryblock raises its own when block is nil.
  if (!resolved) {
    REALNewMemoryBlockWork(&request);
  } else if (caught != nullptr) {
    REALUnlockObject(caught);
  }
  return request.block;
}

namespace {

void RaiseBlockAllocationFailure(int64_t count) {
  char message[200];
  std::snprintf(message, sizeof message,
                "Failed to allocate a memoryblock with %lld bytes in size.",
                static_cast<long long>(count));
  RaiseException("OutOfMemoryException", message);
}

}  // namespace

REALmemoryBlock REALBuildMemoryblock(const void* bytes, int64_t count) {
  if (bytes == nullptr || count <= 0) return nullptr;
  try {
    REALmemoryBlock b = NewBlockUnderHandler(count);
    void* p = b != nullptr ? REALMemoryBlockGetPtr(b) : nullptr;
    if (p != nullptr) {
      std::memmove(p, bytes, static_cast<size_t>(count));
      return b;
    }
    // A block without an address is given back here; a nil b is ignored by the unlock.
    REALUnlockObject(b);
    if (DebugOn()) {
      LogMessageX("%s%s %lld", kLogPrefix, "Error: Failed to allocate memoryblock",
                  static_cast<long long>(count));
    }
    RaiseBlockAllocationFailure(count);
  } catch (const std::exception& e) {
    if (DebugOn()) {
      LogMessageX("%s%s %s", kLogPrefix, "Got C++ exception in REALBuildMemoryblock: ", e.what());
    }
    RaiseBlockAllocationFailure(count);
  }
  return nullptr;
}

// ---------------------------------------------------------------- strings

namespace {

// Collects the bits of all bytes and tests the top one once: 0x41 and 0x7A give 0x7B, so true;
// adding 0xE9 gives 0xFB, so false.
bool AllBelow0x80(const uint8_t* p, int64_t n) {
  uint8_t any = 0;
  for (int64_t i = 0; i < n; ++i) any |= p[i];
  return (any & 0x80u) == 0;
}

// Hosts before 2012 take no encoding when building, so the finished string is labelled in a second
// step.
REALstring BuildWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  if (rbversion_rbversion >= 2012.0) return REALBuildStringWithEncoding(bytes, count, encoding);
  REALstring s = REALBuildString(bytes, count);
  if (s == nullptr) return nullptr;
  REALSetStringEncoding(s, encoding);
  return s;
}

REALstring BuildFromUTF16(const char* bytes, int32_t count) {
  REALstring temporary = nullptr;
  if (rbversion_rbversion >= 2012.0) {
    temporary = REALBuildStringWithEncoding(bytes, count, kREALTextEncodingUTF16);
  } else {
    temporary = REALBuildString(bytes, count);
    if (temporary == nullptr) {
      if (DebugOn())
        LogMessageX("%s%s", kLogPrefix, "Out of memory in REALBuildUnicodeStringUTF16.");
      return nullptr;
    }
    REALSetStringEncoding(temporary, kREALTextEncodingUTF16);
  }
  if (temporary == nullptr) return nullptr;
  REALstring converted = REALConvertString(temporary, kREALTextEncodingUTF8);
  // The temporary is released whether or not the conversion gave a string.
  REALUnlockString(temporary);
  return converted;
}

}  // namespace

REALstring REALBuildUnicodeString(const void* bytes, int64_t count, uint32_t encoding) {
  if (bytes == nullptr || count <= 0) return nullptr;
  // The cast below needs a count that fits int32_t, so 2147483647 is the largest one accepted.
  if (count >= (int64_t{1} << 31)) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "Count too big for REALBuildUnicodeString.");
    return nullptr;
  }
  try {
    const auto* p = static_cast<const char*>(bytes);
    const auto n = static_cast<int32_t>(count);
    switch (encoding) {
      case kREALTextEncodingMacRoman:
      case kREALTextEncodingISOLatin1:
      case kREALTextEncodingWindowsLatin1:
      case kREALTextEncodingUnknown:
        // Below 0x80 these single-byte encodings agree with ASCII, so plain text gets the ASCII
        // label. One byte such as 0xE9 keeps the caller's encoding.
        if (AllBelow0x80(static_cast<const uint8_t*>(bytes), count))
          encoding = kREALTextEncodingASCII;
        break;
      case kREALTextEncodingASCII:
      case kREALTextEncodingUTF8:
        break;
      case kREALTextEncodingUTF16:
        return BuildFromUTF16(p, n);
      default:
        // An unlisted encoding is logged but still passed on unchanged.
        if (DebugOn()) {
          LogMessageX("%s%s %u", kLogPrefix, "Unknown encoding in REALBuildUnicodeString",
                      encoding);
        }
        break;
    }
    return BuildWithEncoding(p, n, encoding);
  } catch (const std::exception& e) {
    RaiseRuntimeException(e);
  } catch (...) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "Unnamed C++ Exception.");
    RaiseException("RuntimeException", "Sorry, but there was an unnamed C++ Exception.");
  }
  return nullptr;
}

// ---------------------------------------------------------------- globals

REALmemoryBlock newMemoryblockPtr(int64_t ptr) {
  if (ptr == 0) return nullptr;
  return REALPtrToMemoryBlock(reinterpret_cast<void*>(ptr));
}

// The new block has its own bytes, so the source may be freed afterwards.
REALmemoryBlock newMemoryblockPtrCopy(void* data, int64_t size) {
  return REALBuildMemoryblock(data, size);
}
