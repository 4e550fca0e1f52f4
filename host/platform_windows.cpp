// The host's system calls on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/platform.h"

namespace host::internal {

namespace {

// A loaded copy and its file, which Windows keeps open while the library is
// loaded: it goes when the library is unloaded.
struct Library {
  HMODULE module;
  std::string file;
};

std::string LastError() {
  const DWORD code = GetLastError();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ')) text[--n] = 0;
  return "error " + std::to_string(code) + (n > 0 ? std::string(" (") + text + ")" : "");
}

// A name no other copy has: the process, a counter and the tick count.
std::string TemporaryName(const char* folder) {
  static std::atomic<unsigned> counter{0};
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long v = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                         (static_cast<unsigned long long>(counter.fetch_add(1)) << 20) ^
                         GetTickCount64();
  std::string tag;
  for (int i = 0; i < 6; ++i, v /= 36) tag += kDigits[v % 36];
  return std::string(folder) + "jqx-plugin-" + tag + ".dll";
}

}  // namespace

void* LoadCopy(const std::string& path, LoadFailure* failure, std::string* why) {
  char folder[MAX_PATH + 1] = {};
  if (GetTempPathA(sizeof folder, folder) == 0) {
    *failure = LoadFailure::kNoTemporary;
    return nullptr;
  }
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    *failure = LoadFailure::kUnreadable;
    return nullptr;
  }
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = TemporaryName(folder);
    if (CopyFileA(path.c_str(), temp.c_str(), TRUE)) break;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS && attempt < 100) continue;
    *failure = code == ERROR_FILE_NOT_FOUND || code == ERROR_ACCESS_DENIED ||
                       code == ERROR_SHARING_VIOLATION
                   ? LoadFailure::kUnreadable
                   : LoadFailure::kNoTemporary;
    return nullptr;
  }
  HMODULE module = LoadLibraryExA(temp.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    *failure = LoadFailure::kRefused;
    *why = "LoadLibrary failed: " + LastError();
    DeleteFileA(temp.c_str());
    return nullptr;
  }
  *failure = LoadFailure::kNone;
  return new Library{module, temp};
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<Library*>(library)->module, name));
}

void Unload(void* library) {
  auto* lib = static_cast<Library*>(library);
  FreeLibrary(lib->module);
  DeleteFileA(lib->file.c_str());
  delete lib;
}

// The system heap aligns every block to 16 on x64 (msvcrt has no
// aligned_alloc, and what _aligned_malloc gives std::free cannot take).
void* Allocate16(size_t n) { return std::malloc(n); }

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void* MapPages(size_t len) {
  return VirtualAlloc(nullptr, len, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ProtectPages(void* at, size_t len) {
  DWORD old = 0;
  VirtualProtect(at, len, PAGE_NOACCESS, &old);
}

void UnmapPages(void* at, size_t) { VirtualFree(at, 0, MEM_RELEASE); }

}  // namespace host::internal
