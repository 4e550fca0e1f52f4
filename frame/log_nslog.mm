// The system log on macOS.
#import <Foundation/Foundation.h>

#include "frame/log.h"

void SystemLogLine(const char* text) { NSLog(@"%s\n", text); }
