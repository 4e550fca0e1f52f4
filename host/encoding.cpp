// Text conversion between the host's encoding numbers, through iconv and a
// UTF-32 middle step, so that unrepresentable characters and broken input
// can be handled one character at a time.
#include <errno.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/internal.h"

namespace host::internal {

namespace {

const char* IconvName(uint32_t encoding) {
  switch (encoding) {
    case kREALTextEncodingMacRoman:
      return "MACINTOSH";
    case kREALTextEncodingASCII:
      return "ASCII";
    case kREALTextEncodingISOLatin1:
      return "ISO-8859-1";
    case kREALTextEncodingWindowsLatin1:
      return "WINDOWS-1252";
    case kREALTextEncodingUTF8:
      return "UTF-8";
    // Host byte order, no byte order mark.
    case kREALTextEncodingUTF16:
      return "UTF-16LE";
    case kREALTextEncodingUTF16LE:
      return "UTF-16LE";
    case kREALTextEncodingUTF16BE:
      return "UTF-16BE";
    case kREALTextEncodingUTF32:
      return "UTF-32LE";
    case kREALTextEncodingUTF32LE:
      return "UTF-32LE";
    case kREALTextEncodingUTF32BE:
      return "UTF-32BE";
    default:
      return nullptr;
  }
}

size_t UnitSize(uint32_t encoding) {
  switch (encoding) {
    case kREALTextEncodingUTF16:
    case kREALTextEncodingUTF16LE:
    case kREALTextEncodingUTF16BE:
      return 2;
    case kREALTextEncodingUTF32:
    case kREALTextEncodingUTF32LE:
    case kREALTextEncodingUTF32BE:
      return 4;
    default:
      return 1;
  }
}

// A converter the C library does not have is a fault of this machine, not of
// the plugin: say which one, and where iconv looked, instead of letting the
// conversion fail quietly.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (!ok()) {
      const char* path = std::getenv("GCONV_PATH");
      report_failure(std::string("iconv has no converter from ") + from + " to " + to + " (" +
                     std::strerror(errno) + "; GCONV_PATH " +
                     (path != nullptr ? path : "not set: the C library's own folder") + ")");
    }
  }
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Decodes to UTF-32LE code points; a unit that does not decode becomes U+FFFD.
bool Decode(const std::string& in, uint32_t from, std::u32string* out) {
  Iconv cd("UTF-32LE", IconvName(from));
  if (!cd.ok()) return false;
  const size_t unit = UnitSize(from);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  std::string buf;
  while (left > 0) {
    char chunk[4096];
    char* dst = chunk;
    size_t room = sizeof chunk;
    size_t r = iconv(cd.get(), &src, &left, &dst, &room);
    buf.append(chunk, static_cast<size_t>(dst - chunk));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or a cut-off sequence at the end: skip one unit.
      const size_t skip = left < unit ? left : unit;
      src += skip;
      left -= skip;
      const char32_t bad = 0xFFFD;
      buf.append(reinterpret_cast<const char*>(&bad), 4);
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  out->assign(reinterpret_cast<const char32_t*>(buf.data()), buf.size() / 4);
  return true;
}

bool Encode(const std::u32string& in, uint32_t to, std::string* out) {
  Iconv cd(IconvName(to), "UTF-32LE");
  if (!cd.ok()) return false;
  out->clear();
  for (char32_t c : in) {
    char32_t one = c;
    char* src = reinterpret_cast<char*>(&one);
    size_t left = 4;
    char chunk[16];
    char* dst = chunk;
    size_t room = sizeof chunk;
    if (iconv(cd.get(), &src, &left, &dst, &room) == static_cast<size_t>(-1)) {
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      // Not representable: a question mark in the target encoding.
      one = U'?';
      src = reinterpret_cast<char*>(&one);
      left = 4;
      dst = chunk;
      room = sizeof chunk;
      if (iconv(cd.get(), &src, &left, &dst, &room) == static_cast<size_t>(-1)) return false;
    }
    out->append(chunk, static_cast<size_t>(dst - chunk));
  }
  return true;
}

}  // namespace

bool KnownEncoding(uint32_t encoding) { return IconvName(encoding) != nullptr; }

bool SameConversion(uint32_t from, uint32_t to) {
  return std::strcmp(IconvName(from), IconvName(to)) == 0;
}

bool Transcode(const std::string& in, uint32_t from, uint32_t to, std::string* out) {
  std::u32string text;
  return Decode(in, from, &text) && Encode(text, to, out);
}

}  // namespace host::internal
