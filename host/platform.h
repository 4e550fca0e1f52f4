// What the host needs of the operating system, one file per system
// (platform_posix.cpp, platform_windows.cpp): a fresh copy of the plugin
// loaded, and pages for guarded blocks.
#pragma once

#include <cstddef>
#include <string>

namespace host::internal {

enum class LoadFailure { kNone, kNoTemporary, kUnreadable, kRefused };

// Loads a private copy of the library at `path`, so that every load starts
// with fresh statics. On failure nullptr, what failed in *failure and, when
// the loader refused it, the loader's reason in *why.
void* LoadCopy(const std::string& path, LoadFailure* failure, std::string* why);
void* FindSymbol(void* library, const char* name);
void Unload(void* library);

// n bytes aligned to 16, released with std::free; nullptr when none.
void* Allocate16(size_t n);

size_t PageSize();
// `len` bytes of fresh read-write pages (a multiple of PageSize()), or nullptr.
void* MapPages(size_t len);
// Makes pages of a MapPages() range inaccessible.
void ProtectPages(void* at, size_t len);
void UnmapPages(void* at, size_t len);

}  // namespace host::internal
