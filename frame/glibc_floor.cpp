// The shipped Linux library runs on glibc 2.28 and later, with the C++
// runtime linked in. What would raise that floor is settled here, in the
// shared library alone:
// - log has a newer default version (2.29, the same function without the old
//   error wrapper). The library's references to it are redirected here
//   (-Wl,--wrap=log) and bound to the first version, which returns what the
//   newer one does for every argument but negative ones, where it gives a
//   positive NaN; those get the newer one's NaN.
// - The C++ runtime reads __libc_single_threaded (2.32) to skip atomic
//   operations; the library keeps its own, never set, so it always takes
//   them.
// - std::random_device, linked in with the runtime's string code though the
//   library never makes one, draws from arc4random (2.36); ours draws from
//   getentropy (2.25).
#include <unistd.h>

#include <cstdint>

#if defined(__x86_64__)
__asm__(".symver jqx_first_log, log@GLIBC_2.2.5");
#elif defined(__aarch64__)
__asm__(".symver jqx_first_log, log@GLIBC_2.17");
#else
#error "no first version of log known for this processor"
#endif

extern "C" {

double jqx_first_log(double x);

__attribute__((visibility("hidden"))) double __wrap_log(double x) {
  if (x < 0.0) {
    // The newer log's invalid result: 0 / 0 (or inf - inf for -inf), made
    // at run time so that the processor's default NaN comes out.
    volatile double d = x - x;
    return d / d;
  }
  return jqx_first_log(x);
}

__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;

__attribute__((visibility("hidden"))) uint32_t arc4random() {
  uint32_t v = 0;
  while (getentropy(&v, sizeof v) != 0) {
  }
  return v;
}

}  // extern "C"
