// Element access to host arrays. The host's reader and writer cost a call per
// element; once a probe has shown that the host's array objects are laid out
// where we look, elements are read and written in place.
#include "frame/array_probe.h"

#include <cstring>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/plugin_state.h"

std::atomic<bool> ArrayAccessTested{false};
std::atomic<bool> ArrayAccessSuccess{false};

namespace {

constexpr int32_t kIntegerArrayType = kREALArrayTypeInteger;
constexpr int64_t kProbeUBound = 1234;

// Offsets into the host's array object.
constexpr size_t kRefCountOffset = 24;
constexpr size_t kStorageOffset = 56;
constexpr size_t kDimensionsOffset = 64;
constexpr size_t kUBoundOffsetBefore2021 = 76;
constexpr size_t kUBoundOffsetFrom2021 = 84;

template <class T>
T ReadField(REALarray arr, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(arr) + offset, sizeof value);
  return value;
}

int64_t* Storage(REALarray arr) { return ReadField<int64_t*>(arr, kStorageOffset); }

bool DirectAccess() { return ArrayAccessSuccess.load(std::memory_order_relaxed); }

// False (and the out-of-bounds exception) unless 0 <= index <= the upper bound.
// A negative index is refused too: in place it would land before the storage.
bool IndexInRange(REALarray arr, int64_t index) {
  const int64_t u = arr != nullptr ? REALGetArrayUBound(arr) : -1;
  if (index >= 0 && index <= u) return true;
  RaiseOutOfBoundsException(index, u < INT64_MAX ? u + 1 : u, "index", "");
  return false;
}

void HostWrite(REALarray arr, int64_t index, int64_t value) {
  if (auto write = REALSetArrayValueInteger(arr)) write(arr, value, index);
}

int64_t HostRead(REALarray arr, int64_t index) {
  auto read = REALGetArrayValueInteger(arr);
  return read != nullptr ? read(arr, index) : 0;
}

void LogFailure(const char* message, long long value) {
  if (DebugOn()) LogMessageX("%s%s %lld", kLogPrefix, message, value);
}

void LogFailure(const char* message) {
  if (DebugOn()) LogMessageX("%s%s", kLogPrefix, message);
}

}  // namespace

void ArrayProbeStep() {
  if (ArrayAccessTested.load(std::memory_order_relaxed)) return;
  if (DebugOn()) LogMessageX("%s%s %f", kLogPrefix, "TestArray", rbversion_rbversion);
  // Set first, so an array access during the probe does not start another.
  ArrayAccessTested.store(true, std::memory_order_relaxed);
  ArrayAccessSuccess.store(false, std::memory_order_relaxed);
  REALarray test = REALCreateArray(kIntegerArrayType, kProbeUBound);
  TestArray(test);
  if (test != nullptr) REALUnlockObject(test);
}

void TestArray(REALarray arr) {
  ArrayAccessSuccess.store(false, std::memory_order_relaxed);
  if (arr == nullptr) return LogFailure("Failed to allocate array");
  const int64_t ubound = REALGetArrayUBound(arr);
  if (ubound != kProbeUBound) return LogFailure("ubound failed", ubound);

  // Through the host's own procedures, then compare with what lies in memory.
  HostWrite(arr, 0, 12345);
  HostWrite(arr, 9, 123456);
  const int64_t e0 = HostRead(arr, 0);
  const int64_t e1 = HostRead(arr, 1);
  const int64_t e9 = HostRead(arr, 9);
  if (e0 != 12345) return LogFailure("Index 0 failed", e0);
  if (e1 != 0) return LogFailure("Index 1 failed", e1);
  if (e9 != 123456) return LogFailure("Index 9 failed", e9);

  const int64_t refCount = ReadField<int64_t>(arr, kRefCountOffset);
  if (refCount != 1) return LogFailure("refCount wrong", refCount);
  const bool from2021 = rbversion_rbversion >= 2021.0;
  const int64_t dimensions = from2021 ? ReadField<int64_t>(arr, kDimensionsOffset)
                                      : ReadField<int32_t>(arr, kDimensionsOffset);
  if (dimensions != 1) return LogFailure("DimensionCount wrong", dimensions);
  const int32_t ubField =
      ReadField<int32_t>(arr, from2021 ? kUBoundOffsetFrom2021 : kUBoundOffsetBefore2021);
  if (ubField != kProbeUBound) return LogFailure("ubound wrong", ubField);
  const int64_t* storage = Storage(arr);
  if (storage == nullptr) return LogFailure("data is nil");
  int64_t s0, s9;
  std::memcpy(&s0, storage, sizeof s0);
  std::memcpy(&s9, storage + 9, sizeof s9);
  if (s0 != 12345) return LogFailure("Index 0 failed", s0);
  if (s9 != 123456) return LogFailure("Index 9 failed", s9);

  ArrayAccessSuccess.store(true, std::memory_order_relaxed);
}

void ArrayWriteInteger(REALarray arr, int64_t index, int64_t value) {
  if (!IndexInRange(arr, index)) return;
  ArrayProbeStep();
  if (DirectAccess()) {
    if (int64_t* storage = Storage(arr)) {
      std::memcpy(storage + index, &value, sizeof value);
      return;
    }
  }
  HostWrite(arr, index, value);
}

int64_t ArrayReadInteger(REALarray arr, int64_t index) {
  if (!IndexInRange(arr, index)) return 0;
  ArrayProbeStep();
  if (DirectAccess()) {
    if (const int64_t* storage = Storage(arr)) {
      int64_t value;
      std::memcpy(&value, storage + index, sizeof value);
      return value;
    }
  }
  return HostRead(arr, index);
}

const void* ArrayElementStorage(REALarray arr) {
  ArrayProbeStep();
  if (arr == nullptr || !DirectAccess()) return nullptr;
  return Storage(arr);
}
