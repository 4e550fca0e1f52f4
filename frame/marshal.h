// Host strings and memory blocks seen as plain bytes, and new blocks and
// strings made from bytes.
#pragma once

#include <cstdint>

#include "frame/glue.h"
#include "sdk/plugin_sdk.h"

// A view of a host string's stored bytes or a host block's bytes for one call.
// Holds one reference to what it views and gives it back when destroyed.
// Without data there is no length either; a length of 0 beside an address is
// an empty string, or a block whose size the host does not know.
class rbData {
 public:
  explicit rbData(REALstring s);
  explicit rbData(REALmemoryBlock b) {
    if (b == nullptr) return;
    block_ = b;
    REALLockObject(b);
    int64_t size = REALMemoryBlockGetSize(b);
    if (size < 0) size = 0;
    void* p = REALMemoryBlockGetPtr(b);
    if (p != nullptr) {
      data_ = static_cast<uint8_t*>(p);
      length_ = size;
    }
  }
  ~rbData() {
    REALUnlockString(string_);
    REALUnlockObject(block_);
    clear();
  }
  rbData(const rbData&) = delete;
  rbData& operator=(const rbData&) = delete;

  uint8_t* data() const { return data_; }
  int64_t length() const { return length_; }
  REALstring string() const { return string_; }
  REALmemoryBlock block() const { return block_; }

 private:
  void clear() {
    string_ = nullptr;
    block_ = nullptr;
    data_ = nullptr;
    length_ = 0;
  }
  REALstring string_ = nullptr;
  REALmemoryBlock block_ = nullptr;
  uint8_t* data_ = nullptr;
  int64_t length_ = 0;
};

// Address and size of a block as the host reports them, for methods that
// take no view: the caller's reference keeps the block alive for the call. A
// negative size counts as unknown (0); a nil block gives nil and 0.
struct BlockBytes {
  uint8_t* data = nullptr;
  int64_t size = 0;
  explicit BlockBytes(REALmemoryBlock b) {
    if (b == nullptr) return;
    data = static_cast<uint8_t*>(REALMemoryBlockGetPtr(b));
    const int64_t s = REALMemoryBlockGetSize(b);
    size = s > 0 ? s : 0;
  }
};

// Request record for REALNewMemoryBlockWork.
struct BlockRequest {
  int64_t size = 0;                 // wanted size in bytes
  REALmemoryBlock block = nullptr;  // the made block, one reference for the caller
};

// Makes a host MemoryBlock of request->size bytes; runnable by
// REALCallFunctionWithExceptionHandler (argument: a BlockRequest*).
void REALNewMemoryBlockWork(void* request);

// A new block of `size` bytes through REALNewMemoryBlockWork under the host's
// exception handler (or directly when the host lacks it); an exception object
// the handler hands back is released. Nil when no block results.
REALmemoryBlock NewBlockUnderHandler(int64_t size);

// A new block holding a copy of `count` bytes, or nil (nil without raising
// for a nil address or count <= 0; OutOfMemoryException when the host cannot
// make the block).
REALmemoryBlock REALBuildMemoryblock(const void* bytes, int64_t count);

// A new host string of the bytes in the encoding, with the ASCII and UTF-16
// rules; nil for nothing to build or on failure.
REALstring REALBuildUnicodeString(const void* bytes, int64_t count, uint32_t encoding);

// Global functions.
REALmemoryBlock newMemoryblockPtr(int64_t ptr);
REALmemoryBlock newMemoryblockPtrCopy(void* data, int64_t size);
