// The plugin's diagnostic log: the Debugging switch and one line at a time to
// the platform's system log.
#pragma once

#include <atomic>
#include <cstdint>

// Behind the hidden shared property Debugging; gates every diagnostic line
// written while registered functions run.
extern std::atomic<bool> DebuggingEnabled;

inline bool DebugOn() { return DebuggingEnabled.load(std::memory_order_relaxed); }

extern const char* const kLogPrefix;  // "JQX Debug: "

// One line to the system log, cut to 4095 characters. Does not look at
// DebuggingEnabled: callers test DebugOn() first.
void LogMessageX(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The Debugging property's getter and setter.
bool getDebugging();
void setDebugging(int8_t value);

// One line to the system log (log_stderr.cpp, log_nslog.mm).
void SystemLogLine(const char* text);
