// Exact-size buffers against inaccessible pages, so that a kernel reading or
// writing past either end of its bytes faults in every build, not only under
// AddressSanitizer.
//   GuardedPages pages(2, 600);          // two slots of at least 600 bytes
//   uint8_t* a = pages.AtEnd(0, n);      // n bytes ending at a guard page
//   uint8_t* b = pages.AtStart(1);       // bytes beginning right after one
//   uint8_t* c = pages.Place(0, n, Flush::kEnd, 5);  // start 5 past 64, end near the guard
// Page boundaries are multiples of 64, so bytes that end at one start at
// (-n) mod 64: for a chosen start alignment `align`, the end is flush only
// when (align + n) % 64 == 0 and otherwise as near the guard as the alignment
// allows (under 64 bytes short). Header only: the fuzz targets use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// ---------------------------------------------------------------- the system's part

namespace guarded_os {

#if defined(_WIN32)

inline size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<size_t>(info.dwPageSize);
}

// As on POSIX below: [none][run 0][none][run 1]...[none], reserved and
// committed at once, the runs then opened for reading and writing.
inline uint8_t* MapRuns(size_t runs, size_t run, size_t page) {
  const size_t total = runs * (run + page) + page;
  void* map = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  if (map == nullptr) return nullptr;
  uint8_t* first = static_cast<uint8_t*>(map) + page;
  for (size_t k = 0; k < runs; ++k) {
    DWORD old;
    if (!VirtualProtect(first + k * (run + page), run, PAGE_READWRITE, &old)) {
      VirtualFree(map, 0, MEM_RELEASE);
      return nullptr;
    }
  }
  return first;
}

inline void Unmap(uint8_t* first, size_t, size_t, size_t page) {
  VirtualFree(first - page, 0, MEM_RELEASE);
}

// Calls note() when an access faults (an access violation, first in line of
// the process's exception handlers), then passes the fault on to the
// handlers after it: the C runtime's signal handlers, else the system's end
// of the process. nullptr removes it.
inline void OnAccessFault(void (*note)()) {
  static void (*volatile current)() = nullptr;
  static void* handle = nullptr;
  struct Handler {
    static LONG CALLBACK Run(EXCEPTION_POINTERS* info) {
      void (*run)() = current;
      if (run != nullptr && info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        current = nullptr;  // once: the fault ends the process
        run();
      }
      return EXCEPTION_CONTINUE_SEARCH;
    }
  };
  current = note;
  if (note != nullptr && handle == nullptr) {
    handle = AddVectoredExceptionHandler(1, Handler::Run);
  } else if (note == nullptr && handle != nullptr) {
    RemoveVectoredExceptionHandler(handle);
    handle = nullptr;
  }
}

// Safe inside a fault handler: no C runtime lock taken.
inline void WriteError(const char* text, size_t n) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(err, text, static_cast<DWORD>(n), &w, nullptr) || w == 0) return;
    text += w;
    n -= w;
  }
}

#else

inline size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// `runs` runs of `run` bytes (a multiple of the page size) that can be read
// and written, each between two inaccessible pages:
// [none][run 0][none][run 1]...[none]. Returns the first run, nullptr when the
// system refuses.
inline uint8_t* MapRuns(size_t runs, size_t run, size_t page) {
  const size_t total = runs * (run + page) + page;
  void* map = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  uint8_t* first = static_cast<uint8_t*>(map) + page;
  for (size_t k = 0; k < runs; ++k) {
    if (mprotect(first + k * (run + page), run, PROT_READ | PROT_WRITE) != 0) {
      munmap(map, total);
      return nullptr;
    }
  }
  return first;
}

inline void Unmap(uint8_t* first, size_t runs, size_t run, size_t page) {
  munmap(first - page, runs * (run + page) + page);
}

// Calls note() when an access faults, then lets the fault take its usual
// course (the handler that was there before, or the default). nullptr
// removes it. For saying which case faulted; nothing depends on it.
inline void OnAccessFault(void (*note)()) {
  static void (*current)() = nullptr;
  static struct sigaction previous_segv, previous_bus;
  static bool installed = false;
  struct Handler {
    static void Run(int sig) {
      if (current != nullptr) current();
      sigaction(sig, sig == SIGSEGV ? &previous_segv : &previous_bus, nullptr);
      // Returning runs the faulting access again, now under the old handler.
    }
  };
  current = note;
  if (note != nullptr && !installed) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = Handler::Run;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &previous_segv);
    sigaction(SIGBUS, &sa, &previous_bus);
    installed = true;
  } else if (note == nullptr && installed) {
    sigaction(SIGSEGV, &previous_segv, nullptr);
    sigaction(SIGBUS, &previous_bus, nullptr);
    installed = false;
  }
}

// Safe inside a fault handler.
inline void WriteError(const char* text, size_t n) {
  while (n > 0) {
    const ssize_t w = write(2, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

#endif

}  // namespace guarded_os

// ---------------------------------------------------------------- pages

// Which end of the bytes meets an inaccessible page.
enum class Flush { kEnd, kStart };

// Slots of read-write pages, each between inaccessible pages, mapped once and
// reused for every case placed in them.
class GuardedPages {
 public:
  GuardedPages(size_t slots, size_t bytes) : slots_(slots) {
    page_ = guarded_os::PageSize();
    run_ = (bytes + page_ - 1) / page_ * page_;
    if (run_ == 0) run_ = page_;
    first_ = guarded_os::MapRuns(slots_, run_, page_);
    if (first_ == nullptr) {
      guarded_os::WriteError("guarded pages: mapping refused\n", 31);
      std::abort();
    }
  }
  ~GuardedPages() { guarded_os::Unmap(first_, slots_, run_, page_); }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  size_t slots() const { return slots_; }
  size_t slot_size() const { return run_; }
  // The accessible bytes of slot k: [begin, end), an inaccessible page on
  // each side.
  uint8_t* begin(size_t k) const { return first_ + k * (run_ + page_); }
  uint8_t* end(size_t k) const { return begin(k) + run_; }

  // n bytes ending exactly at the guard page after slot k.
  uint8_t* AtEnd(size_t k, size_t n) const { return end(k) - n; }
  // Bytes beginning exactly at the guard page before slot k.
  uint8_t* AtStart(size_t k) const { return begin(k); }

  // Where n bytes go in slot k so that byte `anchor` of them starts `align`
  // bytes past a multiple of 64 (align < 64), with the flushed end as near
  // its guard as that allows: 0 to 63 bytes short, 0 when the alignment
  // agrees with the page boundary.
  uint8_t* Place(size_t k, size_t n, Flush side, size_t align, size_t anchor = 0) const {
    if (side == Flush::kStart) return begin(k) + (align + 64 - anchor % 64) % 64;
    return end(k) - n - (anchor + 128 - n % 64 - align) % 64;
  }

  // Copies n bytes to the end (or the start) of slot k and returns them.
  uint8_t* Copy(size_t k, const uint8_t* bytes, size_t n, Flush side) const {
    uint8_t* p = side == Flush::kEnd ? AtEnd(k, n) : AtStart(k);
    if (n > 0) std::memcpy(p, bytes, n);
    return p;
  }

 private:
  size_t slots_, page_ = 0, run_ = 0;
  uint8_t* first_ = nullptr;
};
