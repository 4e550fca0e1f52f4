/*
 * Turns failures into host exceptions. The out-of-bounds and standard-exception functions only
 * choose a class name and compose a message; both end in RaiseException, which makes the object,
 * fills it in and raises it. Since control comes back afterwards, a caller still has to leave its
 * own function.
 */
#include "frame/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "frame/errors_internal.h"
#include "frame/glue.h"
#include "frame/strings.h"

namespace jqx::frame_internal {
namespace {
void* DefaultCalloc(size_t count, size_t size) { return std::calloc(count, size); }
}  // namespace
// Whatever replaces the default must return memory that std::free accepts, because
// RaiseOutOfBoundsException releases the text that way.
void* (*gErrorTextCalloc)(size_t count, size_t size) = DefaultCalloc;
}  // namespace jqx::frame_internal

void RaiseException(const char* className, const char* message) {
  REALstring text = nullptr;
  if (message != nullptr) {
    // A message the host cannot make leaves the exception without one.
    try {
      text = BuildText(message, static_cast<int64_t>(std::strlen(message)), kREALTextEncodingUTF8);
    } catch (...) {
      text = nullptr;
    }
  }
  REALobject exception = REALnewInstance(className);
  // A class the host cannot instantiate falls back to the general one, keeping the message.
  if (exception == nullptr) exception = REALnewInstance("RuntimeException");
  if (exception == nullptr) {
    REALUnlockString(text);
    return;
  }
  REALSetPropValueString(exception, "Message", text);
  REALSetPropValueInteger(exception, "ErrorNumber", 0);
  REALRaiseException(exception);
  // The references made here are given up only after the raise, which still uses the exception.
  REALUnlockObject(exception);
  REALUnlockString(text);
}

void RaiseOutOfBoundsException(int64_t value, int64_t count, const char* parameter,
                               const char* method) {
  const char* p = parameter != nullptr ? parameter : "?";
  const char* m = method != nullptr ? method : "";
  // The fixed words take about 70 characters and the two numbers at most 20 each, so 200 extra
  // bytes also cover the terminator.
  const size_t size = std::strlen(p) + std::strlen(m) + 200;
  char* text = static_cast<char*>(jqx::frame_internal::gErrorTextCalloc(size, 1));
  if (text == nullptr) {
    RaiseException("OutOfBoundsException", "Out of Bounds");
    return;
  }
  // count - 1 without signed overflow for the smallest count.
  const long long last = static_cast<long long>(static_cast<uint64_t>(count) - 1u);
  // Only the sign picks the word: value 5 with count 5 reads "too big. Range is 0 to 4", while -1
  // reads "too small".
  std::snprintf(text, size,
                "The parameter %s %s%s is too %s. Range is %lld to %lld, but value is %lld.", p,
                *m != '\0' ? "to method " : "", m, value < 0 ? "small" : "big", 0LL, last,
                static_cast<long long>(value));
  RaiseException("OutOfBoundsException", text);
  std::free(text);
}

void RaiseRuntimeException(const std::exception& e) {
  const char* head = "C++ Exception";
  const char* cls = "RuntimeException";
  // dynamic_cast also matches derived types; whatever fits no branch keeps the general head and
  // class.
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
    head = "Failed to allocate memory";
    cls = "OutOfMemoryException";
  } else if (dynamic_cast<const std::range_error*>(&e) != nullptr ||
             dynamic_cast<const std::out_of_range*>(&e) != nullptr) {
    head = "C++ reports range error";
    cls = "OutOfBoundsException";
  } else if (dynamic_cast<const std::overflow_error*>(&e) != nullptr) {
    head = "C++ reports overflow error";
    cls = "OutOfBoundsException";
  } else if (dynamic_cast<const std::underflow_error*>(&e) != nullptr) {
    head = "C++ reports underflow error";
    cls = "OutOfBoundsException";
  }
  const char* w = e.what();
  if (w == nullptr) w = "";
  // A stack buffer needs no heap when memory has just run out; snprintf cuts off longer text.
  char message[4096];
  if (*w != '\0') {
    std::snprintf(message, sizeof message, "%s: %s", head, w);
  } else {
    std::snprintf(message, sizeof message, "%s.", head);
  }
  RaiseException(cls, message);
}
