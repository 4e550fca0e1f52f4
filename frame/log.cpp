#include "frame/log.h"

#include <cstdarg>
#include <cstdio>

std::atomic<bool> DebuggingEnabled{false};
const char* const kLogPrefix = "JQX Debug: ";

void LogMessageX(const char* format, ...) {
  char line[4096] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  SystemLogLine(line);
}

bool getDebugging() { return DebuggingEnabled.load(std::memory_order_relaxed); }

void setDebugging(int8_t value) { DebuggingEnabled.store(value != 0, std::memory_order_relaxed); }
