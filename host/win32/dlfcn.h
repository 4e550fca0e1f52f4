// dlopen and its kin over LoadLibrary on Windows, for the tests that load a
// copy of the plugin themselves.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#define RTLD_NOW 2
#define RTLD_LAZY 1
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0x100

inline std::string& DlLastError() {
  static thread_local std::string text;
  return text;
}

inline void* dlopen(const char* path, int) {
  HMODULE m = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (m == nullptr) DlLastError() = "LoadLibrary failed: error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(m);
}

// std::filesystem::path::c_str() is a wide string on Windows.
inline void* dlopen(const wchar_t* path, int) {
  HMODULE m = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (m == nullptr) DlLastError() = "LoadLibrary failed: error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(m);
}

inline void* dlsym(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

inline int dlclose(void* library) { return FreeLibrary(static_cast<HMODULE>(library)) ? 0 : -1; }

inline char* dlerror() {
  std::string& e = DlLastError();
  if (e.empty()) return nullptr;
  static thread_local std::string shown;
  shown.swap(e);
  e.clear();
  return shown.data();
}
