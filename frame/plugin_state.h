// Process-wide values set once by REALPluginMain.
#pragma once

#include <cstdint>

#include "sdk/plugin_sdk.h"

extern double rbversion_rbversion;         // host version, 0 until known
extern int32_t CurrentREALControlVersion;  // 9 to 13
extern REALmoduleDefinition* NewModule;    // the module definition built last
