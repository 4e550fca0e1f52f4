// Internals of raising, reachable by tests through the static library.
#pragma once

#include <cstddef>

namespace jqx::frame_internal {

// Allocates the text of an out-of-bounds message (calloc by default), so
// tests can take the path without memory for it.
extern void* (*gErrorTextCalloc)(size_t count, size_t size);

}  // namespace jqx::frame_internal
