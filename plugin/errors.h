// Raising host exceptions and writing the debug log.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

// Behind the hidden shared property Debugging; gates every diagnostic line
// written while registered functions run.
extern std::atomic<bool> DebuggingEnabled;

inline bool DebugOn() { return DebuggingEnabled.load(std::memory_order_relaxed); }

extern const char* const kLogPrefix;  // "JQX Debug: "

// Raises an exception of the named host class with the message (may be nil)
// and error number 0. Returns normally; the host throws when the call returns.
void RaiseException(const char* className, const char* message);

// "The parameter P to method M is too big. Range is 0 to count-1, but value is V."
void RaiseOutOfBoundsException(int64_t value, int64_t count, const char* parameter,
                               const char* method);

// Maps a caught standard exception to a host exception.
void RaiseRuntimeException(const std::exception& e);

// One line to the system log, cut to 4095 characters. Does not look at
// DebuggingEnabled: callers test DebugOn() first.
void LogMessageX(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Getter and setter of Debugging.
bool getDebugging();
void setDebugging(int8_t value);

// The platform's system log (one small file per platform).
void SystemLogLine(const char* text);
