// The system log on platforms without NSLog: one line to standard error.
#include <cstdio>

#include "frame/log.h"

void SystemLogLine(const char* text) { std::fprintf(stderr, "%s\n", text); }
