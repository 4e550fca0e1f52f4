/* Stands in for musl's internal <features.h>, which gives its sources the
   `hidden` attribute: every file here is built with hidden visibility
   (CMakeLists.txt), so `hidden` adds nothing. The C runtime's own
   <features.h>, where it has one, is still read. */
#ifndef JQX_MUSL_FEATURES_H
#define JQX_MUSL_FEATURES_H
#if defined(__has_include_next)
#if __has_include_next(<features.h>)
#include_next <features.h>
#endif
#endif
#ifndef hidden
#define hidden
#endif
#endif
