// The system log on platforms without NSLog: one line to standard error.
#include <cstdio>

#include "plugin/errors.h"

void SystemLogLine(const char* text) { std::fprintf(stderr, "%s\n", text); }
