// The system log on Windows: the debug output stream, as a debugger or a
// debug output viewer shows it (a GUI application has no console).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include "frame/log.h"

void SystemLogLine(const char* text) {
  // One call per line, the line ending included, so that a viewer never sees
  // a line cut in two by another thread's output.
  char line[4097];
  size_t n = std::strlen(text);
  if (n > sizeof line - 2) n = sizeof line - 2;
  std::memcpy(line, text, n);
  line[n] = '\n';
  line[n + 1] = '\0';
  OutputDebugStringA(line);
}
