// Registration helpers shared by the entry point and the module form.
#pragma once

#include <cstdint>

#include "sdk/plugin_sdk.h"

// Control version the host expects for its version number (9 to 13).
int32_t ControlVersionFor(double hostVersion);

// Hosts from 2013.0 up to below 3000.0 take the extension methods and the
// globals as two modules; all others as a class extension and single methods.
bool UsesModuleForm(double hostVersion);

// Corrects one flag word for the host version (older hosts know neither the
// 0x308 combination nor bit 0x40000).
uint32_t FixFlagWord(uint32_t flags, double hostVersion);

// Rewrites a definition's flag words in place for the host the plugin runs in
// (rbversion_rbversion); a nil table or an empty one is left alone.
void FixFlags(REALclassDefinition* def);
void FixFlags(REALmethodDefinition* methods, int64_t count);
void FixFlags(REALproperty* properties, int64_t count);
