// The system log on macOS.
#import <Foundation/Foundation.h>

#include "plugin/errors.h"

void SystemLogLine(const char* text) { NSLog(@"%s\n", text); }
