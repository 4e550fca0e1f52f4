// The host's system calls on Linux and macOS.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sendfile.h>
#endif

#include <cstdlib>

#include "host/platform.h"

namespace host::internal {

namespace {

// Copies as many bytes as fstat reported at the start. An empty source succeeds without entering
// the loop.
bool CopyFile(const std::string& from, int to_fd) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st = {};
  bool ok = fstat(in, &st) == 0;
  off_t off = 0;
  while (ok && off < st.st_size) {
#if defined(__linux__)
    // sendfile moves off forward itself; the other branch has to add n by hand.
    ssize_t n = sendfile(to_fd, in, &off, static_cast<size_t>(st.st_size - off));
#else
    char buf[65536];
    ssize_t n = ::read(in, buf, sizeof buf);
    // A short write counts as a failure; the rest of the chunk is not tried again.
    if (n > 0 && ::write(to_fd, buf, static_cast<size_t>(n)) != n) n = -1;
    if (n > 0) off += n;
#endif
    // Zero means the source ended before st_size, which would otherwise loop forever.
    if (n <= 0) ok = false;
  }
  ::close(in);
  return ok;
}

}  // namespace

void* LoadCopy(const std::string& path, LoadFailure* failure, std::string* why) {
  // mkstemps fills in the X's in place and needs the suffix length: 3 for ".so".
  char temp[] = "/tmp/jqx-plugin-XXXXXX.so";
  int fd = mkstemps(temp, 3);
  if (fd < 0) {
    *failure = LoadFailure::kNoTemporary;
    return nullptr;
  }
  const bool copied = CopyFile(path, fd);
  ::close(fd);
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void* lib = copied ? dlopen(temp, RTLD_NOW | RTLD_LOCAL) : nullptr;
  // Fetched right after the failure, since a later dl call could replace the text.
  const char* dlerr = copied && lib == nullptr ? dlerror() : nullptr;
  // The loaded copy stays mapped; its name goes at once.
  ::unlink(temp);
  if (!copied) {
    *failure = LoadFailure::kUnreadable;
  } else if (lib == nullptr) {
    *failure = LoadFailure::kRefused;
    *why = dlerr != nullptr ? dlerr : "?";
  } else {
    *failure = LoadFailure::kNone;
  }
  return lib;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void Unload(void* library) { dlclose(library); }

void* Allocate16(size_t n) { return std::aligned_alloc(16, n); }

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

void* MapPages(size_t len) {
  void* map = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap signals failure with MAP_FAILED, which is not a null pointer.
  return map == MAP_FAILED ? nullptr : map;
}

void ProtectPages(void* at, size_t len) { mprotect(at, len, PROT_NONE); }

void UnmapPages(void* at, size_t len) { munmap(at, len); }

}  // namespace host::internal
