// Host strings made from bytes in an encoding: plain ASCII where the bytes
// allow, UTF-16 converted to UTF-8. Raises nothing; a standard exception from
// the host's functions passes to the caller.
#pragma once

#include <cstdint>

#include "sdk/plugin_sdk.h"

// A new string with one reference for the caller, or nil for no bytes, a
// count of 2^31 or more, or a string the host could not make.
REALstring BuildText(const void* bytes, int64_t count, uint32_t encoding);
