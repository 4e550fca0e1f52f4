#include "classes/memory_block_jqx.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"

namespace {

constexpr const char* kNilSource = "Memoryblock is nil";
constexpr const char* kSizeNotPositive = "Size must be greater than zero.";
constexpr const char* kNoMemory = "Failed to allocate memory";
constexpr const char* kConstructor = "MemoryBlockJQX.Constructor";

MemoryBlockJQXData* DataOf(REALobject obj) {
  if (obj == nullptr) return nullptr;
  return static_cast<MemoryBlockJQXData*>(REALGetClassData(obj, &MemClass));
}

// Gives up the view and frees the storage: the object is empty.
void Release(MemoryBlockJQXData* d) {
  if (d->view != nullptr) {
    REALUnlockObject(d->view);
    d->view = nullptr;
  }
  std::free(d->storage);
  d->storage = nullptr;
  d->size = 0;
}

// A view over `storage` in *view; false when the host offers views but could
// not make this one. A host without the service leaves *view nil and succeeds.
bool MakeView(void* storage, REALmemoryBlock* view) {
  REALmemoryBlock made = REALPtrToMemoryBlock(storage);
  *view = made;
  // Without a view: is the service missing, or did the creation fail?
  return made != nullptr || !REALHasPtrToMemoryBlock();
}

// Takes over `storage` of `n` bytes and its view; the previous view (if
// any) is given up, the previous storage must already be gone.
void Install(MemoryBlockJQXData* d, void* storage, int64_t n, REALmemoryBlock view) {
  if (d->view != nullptr) REALUnlockObject(d->view);
  d->storage = storage;
  d->size = n;
  d->view = view;
}

// Fresh storage of n bytes with its view, zero-filled or not; nil when either
// the allocator or the host refuses.
void* NewStorage(int64_t n, bool zeroed, REALmemoryBlock* view) {
  if (static_cast<uint64_t>(n) > SIZE_MAX) return nullptr;
  const auto bytes = static_cast<size_t>(n);
  void* p = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
  if (p == nullptr) return nullptr;
  if (!MakeView(p, view)) {
    std::free(p);
    return nullptr;
  }
  return p;
}

// The copying constructors: `count` bytes from `src` into new storage. The
// old storage is freed only after the copy, so a source that lies inside it
// (the object's own Memory) is read while it is still valid.
void InstallCopy(MemoryBlockJQXData* d, const uint8_t* src, int64_t count) {
  REALmemoryBlock view = nullptr;
  void* p = NewStorage(count, false, &view);
  if (p == nullptr) {
    Release(d);
    RaiseException("OutOfMemoryException", kNoMemory);
    return;
  }
  std::memcpy(p, src, static_cast<size_t>(count));
  Release(d);
  Install(d, p, count, view);
}

// Checks the range of a three-argument constructor against the source.
// `known` is false only for a block whose size the host does not know, whose
// range the caller vouches for. Raises and returns false when it lies outside.
bool RangeInSource(int64_t length, bool known, int64_t size, int64_t offset) {
  if (offset < 0 || (known && offset >= length)) {
    RaiseOutOfBoundsException(offset, length, "Offset", kConstructor);
    return false;
  }
  if (known && size > length - offset) {
    RaiseOutOfBoundsException(size, length - offset + 1, "Size", kConstructor);
    return false;
  }
  return true;
}

// The shared body of Constructor(Mem, Size, Offset) and Constructor(Str, Size, Offset).
void ConstructFromRange(MemoryBlockJQXData* d, const rbData& source, bool known, int64_t size,
                        int64_t offset) {
  if (size <= 0) {
    Release(d);
    RaiseException("UnsupportedOperationException", kSizeNotPositive);
    return;
  }
  if (!RangeInSource(source.length(), known, size, offset)) {
    Release(d);
    return;
  }
  InstallCopy(d, source.data() + offset, size);
}

}  // namespace

bool Resize(REALobject obj, int64_t size) {
  MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr || size <= 0) return false;
  // New storage and view first: a refusal by either leaves the buffer as it was.
  REALmemoryBlock view = nullptr;
  auto* p = static_cast<uint8_t*>(NewStorage(size, false, &view));
  if (p == nullptr) return false;
  const int64_t kept = size < d->size ? size : d->size;
  if (kept > 0) std::memcpy(p, d->storage, static_cast<size_t>(kept));
  // Bytes past the old end would otherwise hold whatever the heap left there.
  if (size > kept) std::memset(p + kept, 0, static_cast<size_t>(size - kept));
  std::free(d->storage);
  d->storage = nullptr;
  Install(d, p, size, view);
  return true;
}

void MemClose(REALobject obj) {
  if (MemoryBlockJQXData* d = DataOf(obj)) Release(d);
}

bool CreateMem(REALobject obj, int64_t size) {
  MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr) return false;
  Release(d);
  if (size <= 0) return false;
  REALmemoryBlock view = nullptr;
  void* p = NewStorage(size, true, &view);
  if (p == nullptr) return false;
  Install(d, p, size, view);
  return true;
}

void Constructor(REALobject) {
  // The host hands over zero-filled instance data: the object starts empty.
}

void ConstructorSize(REALobject obj, int64_t size) {
  MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr) return;
  Release(d);
  if (size <= 0) {
    RaiseException("UnsupportedOperationException", kSizeNotPositive);
    return;
  }
  REALmemoryBlock view = nullptr;
  void* p = NewStorage(size, true, &view);
  if (p == nullptr) {
    RaiseException("OutOfMemoryException", kNoMemory);
    return;
  }
  Install(d, p, size, view);
}

namespace {

// A copy of all the bytes of a block or a string; an empty source is refused.
template <class Source>
void ConstructFromWhole(REALobject obj, Source src) {
  MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr) return;
  if (src == nullptr) {
    Release(d);
    RaiseException("NilObjectException", kNilSource);
    return;
  }
  const rbData source(src);
  if (source.length() <= 0) {
    Release(d);
    RaiseException("UnsupportedOperationException", kSizeNotPositive);
    return;
  }
  InstallCopy(d, source.data(), source.length());
}

}  // namespace

void ConstructorMem(REALobject obj, REALmemoryBlock mem) { ConstructFromWhole(obj, mem); }

void ConstructorMemSize(REALobject obj, REALmemoryBlock mem, int64_t size, int64_t offset) {
  MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr) return;
  if (mem == nullptr) {
    Release(d);
    RaiseException("NilObjectException", kNilSource);
    return;
  }
  const rbData source(mem);
  // Length 0 with an address: foreign memory of unknown extent. Without an
  // address there is nothing to read: a known length of 0.
  const bool known = source.length() > 0 || source.data() == nullptr;
  ConstructFromRange(d, source, known, size, offset);
}

void ConstructorStr(REALobject obj, REALstring str) { ConstructFromWhole(obj, str); }

void ConstructorStrSize(REALobject obj, REALstring str, int64_t size, int64_t offset) {
  MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr) return;
  if (str == nullptr) {
    Release(d);
    RaiseException("NilObjectException", kNilSource);
    return;
  }
  // A string's length is always known.
  const rbData source(str);
  ConstructFromRange(d, source, true, size, offset);
}

int64_t GetAddress(REALobject obj, intptr_t) {
  const MemoryBlockJQXData* d = DataOf(obj);
  return d != nullptr ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(d->storage)) : 0;
}

int64_t GetSize(REALobject obj, intptr_t) {
  const MemoryBlockJQXData* d = DataOf(obj);
  return d != nullptr ? d->size : 0;
}

REALmemoryBlock GetMemory(REALobject obj, intptr_t) {
  const MemoryBlockJQXData* d = DataOf(obj);
  if (d == nullptr || d->view == nullptr) return nullptr;
  REALLockObject(d->view);
  return d->view;
}
