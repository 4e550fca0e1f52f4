#include "frame/marshal.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"
#include "frame/strings.h"

// ---------------------------------------------------------------- rbData

rbData::rbData(REALstring s) {
  if (s == nullptr) return;
  REALLockString(s);
  string_ = s;
  data_ = reinterpret_cast<uint8_t*>(const_cast<char*>(REALGetStringContents(s)));
  const int64_t n = REALStringLenB(s);
  length_ = n > 0 ? n : 0;
  if (data_ == nullptr && length_ != 0) {
    length_ = 0;
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "data is NULL, so size fixed to zero.");
  }
}

// ---------------------------------------------------------------- blocks

void REALNewMemoryBlockWork(void* request) {
  auto* r = static_cast<BlockRequest*>(request);
  REALobject obj = REALnewInstance("MemoryBlock");
  if (obj == nullptr) return;
  using Ctor = void (*)(REALobject, int64_t);
  auto ctor = reinterpret_cast<Ctor>(REALLoadObjectMethod(obj, "Constructor(bytes as Integer)"));
  if (ctor == nullptr) {
    REALUnlockObject(obj);
    return;
  }
  ctor(obj, r->size);
  auto mb = reinterpret_cast<REALmemoryBlock>(obj);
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

REALstring REALBuildUnicodeString(const void* bytes, int64_t count, uint32_t encoding) {
  try {
    return BuildText(bytes, count, encoding);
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

REALmemoryBlock newMemoryblockPtrCopy(void* data, int64_t size) {
  return REALBuildMemoryblock(data, size);
}
