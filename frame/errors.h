// Raising host exceptions.
#pragma once

#include <cstdint>
#include <exception>

#include "frame/log.h"  // raising logs while debugging

// Raises an exception of the named host class with the message (may be nil)
// and error number 0. Returns normally; the host throws when the call returns.
void RaiseException(const char* className, const char* message);

// "The parameter P to method M is too big. Range is 0 to count-1, but value is V."
void RaiseOutOfBoundsException(int64_t value, int64_t count, const char* parameter,
                               const char* method);

// Maps a caught standard exception to a host exception.
void RaiseRuntimeException(const std::exception& e);
