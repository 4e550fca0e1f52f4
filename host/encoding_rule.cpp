// The conversion rule every platform shares: unknown encoding numbers are
// refused, bytes of unknown encoding pass only when they are pure ASCII, and
// two numbers for the same conversion copy the bytes; the rest is the
// platform's Transcode (encoding.cpp with iconv, encoding_windows.cpp with the
// system's code pages).
#include <string>

#include "host/internal.h"

namespace host::internal {

namespace {

bool PureAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool Convert(const std::string& in, uint32_t from, uint32_t to, std::string* out) {
  if (!KnownEncoding(to)) return false;
  if (from == kREALTextEncodingUnknown) {
    // Bytes of unknown meaning only pass when they cannot mean two things.
    if (!PureAscii(in)) return false;
    from = kREALTextEncodingASCII;
  }
  if (!KnownEncoding(from)) return false;
  if (SameConversion(from, to)) {
    *out = in;
    return true;
  }
  return Transcode(in, from, to, out);
}

}  // namespace host::internal
