// Text conversion between the host's encoding numbers on Windows, through a
// UTF-32 middle step as with iconv elsewhere: a unit that does not decode
// becomes U+FFFD, a character the target lacks a question mark. Windows has
// no converter for UTF-16 or UTF-32 bytes, and its ASCII and Latin-1 code
// pages map what those lack instead of refusing it, so the Unicode forms,
// ASCII and Latin-1 are decoded here; Windows Latin-1 and Mac Roman come from
// the system's code pages, one table of 256 built at first use.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/internal.h"

namespace host::internal {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kNone = 0xFFFFFFFF;  // a byte the code page leaves undefined

enum class Form { kSingleByte, kUtf8, kUtf16LE, kUtf16BE, kUtf32LE, kUtf32BE };

struct Codec {
  const char* name;  // one name per distinct conversion
  Form form;
  UINT code_page;  // single-byte forms taken from Windows; 0 for our own
};

const Codec* CodecOf(uint32_t encoding) {
  static const Codec kMacRoman{"MACINTOSH", Form::kSingleByte, 10000};
  static const Codec kAscii{"ASCII", Form::kSingleByte, 0};
  static const Codec kLatin1{"ISO-8859-1", Form::kSingleByte, 0};
  static const Codec kWindowsLatin1{"WINDOWS-1252", Form::kSingleByte, 1252};
  static const Codec kUtf8{"UTF-8", Form::kUtf8, 0};
  static const Codec kUtf16LE{"UTF-16LE", Form::kUtf16LE, 0};
  static const Codec kUtf16BE{"UTF-16BE", Form::kUtf16BE, 0};
  static const Codec kUtf32LE{"UTF-32LE", Form::kUtf32LE, 0};
  static const Codec kUtf32BE{"UTF-32BE", Form::kUtf32BE, 0};
  switch (encoding) {
    case kREALTextEncodingMacRoman:
      return &kMacRoman;
    case kREALTextEncodingASCII:
      return &kAscii;
    case kREALTextEncodingISOLatin1:
      return &kLatin1;
    case kREALTextEncodingWindowsLatin1:
      return &kWindowsLatin1;
    case kREALTextEncodingUTF8:
      return &kUtf8;
    // Host byte order, no byte order mark.
    case kREALTextEncodingUTF16:
    case kREALTextEncodingUTF16LE:
      return &kUtf16LE;
    case kREALTextEncodingUTF16BE:
      return &kUtf16BE;
    case kREALTextEncodingUTF32:
    case kREALTextEncodingUTF32LE:
      return &kUtf32LE;
    case kREALTextEncodingUTF32BE:
      return &kUtf32BE;
    default:
      return nullptr;
  }
}

using ByteTable = std::array<char32_t, 256>;

// What each byte of a single-byte encoding means, kNone where nothing.
const ByteTable& TableOf(const Codec& c) {
  static std::mutex mu;
  static std::map<const Codec*, ByteTable> tables;
  std::lock_guard<std::mutex> lock(mu);
  auto [it, fresh] = tables.try_emplace(&c);
  ByteTable& t = it->second;
  if (!fresh) return t;
  for (int b = 0; b < 256; ++b) {
    if (std::strcmp(c.name, "ASCII") == 0) {
      t[b] = b < 0x80 ? static_cast<char32_t>(b) : kNone;
    } else if (c.code_page == 0) {  // Latin-1
      t[b] = static_cast<char32_t>(b);
    } else {
      const char in = static_cast<char>(b);
      wchar_t out[2] = {};
      const int n = MultiByteToWideChar(c.code_page, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
      t[b] = n == 1 ? static_cast<char32_t>(out[0]) : kNone;
    }
  }
  if (c.code_page == 1252) {
    // Five bytes Windows Latin-1 leaves undefined, though Windows hands
    // them through as control characters.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) t[b] = kNone;
  }
  return t;
}

size_t UnitSize(Form f) {
  switch (f) {
    case Form::kUtf16LE:
    case Form::kUtf16BE:
      return 2;
    case Form::kUtf32LE:
    case Form::kUtf32BE:
      return 4;
    default:
      return 1;
  }
}

uint32_t Unit(const unsigned char* p, Form f) {
  switch (f) {
    case Form::kUtf16LE:
      return p[0] | (p[1] << 8);
    case Form::kUtf16BE:
      return (p[0] << 8) | p[1];
    case Form::kUtf32LE:
      return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    case Form::kUtf32BE:
      return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    default:
      return p[0];
  }
}

bool Scalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The character at p (left bytes there) and its length in bytes; 0 when no
// whole valid character starts there.
size_t DecodeOne(const unsigned char* p, size_t left, const Codec& c, char32_t* out) {
  switch (c.form) {
    case Form::kSingleByte: {
      const char32_t v = TableOf(c)[p[0]];
      if (v == kNone) return 0;
      *out = v;
      return 1;
    }
    case Form::kUtf8: {
      const unsigned char b = p[0];
      size_t n;
      uint32_t v;
      if (b < 0x80) {
        *out = b;
        return 1;
      } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        v = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        v = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        v = b & 0x07;
      } else {
        return 0;
      }
      if (left < n) return 0;
      for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
      }
      const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
      if (v < least || !Scalar(v)) return 0;
      *out = v;
      return n;
    }
    case Form::kUtf16LE:
    case Form::kUtf16BE: {
      if (left < 2) return 0;
      const uint32_t u = Unit(p, c.form);
      if (u < 0xD800 || u > 0xDFFF) {
        *out = u;
        return 2;
      }
      if (u >= 0xDC00 || left < 4) return 0;
      const uint32_t low = Unit(p + 2, c.form);
      if (low < 0xDC00 || low > 0xDFFF) return 0;
      *out = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      return 4;
    }
    case Form::kUtf32LE:
    case Form::kUtf32BE: {
      if (left < 4) return 0;
      const uint32_t u = Unit(p, c.form);
      if (!Scalar(u)) return 0;
      *out = u;
      return 4;
    }
  }
  return 0;
}

void Decode(const std::string& in, const Codec& c, std::u32string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t unit = UnitSize(c.form);
  size_t at = 0;
  out->clear();
  while (at < in.size()) {
    const size_t left = in.size() - at;
    char32_t ch = 0;
    const size_t n = DecodeOne(p + at, left, c, &ch);
    if (n == 0) {
      out->push_back(kReplacement);
      at += left < unit ? left : unit;
    } else {
      out->push_back(ch);
      at += n;
    }
  }
}

void PutUnit(std::string* out, uint32_t v, Form f) {
  const bool big = f == Form::kUtf16BE || f == Form::kUtf32BE;
  const size_t n = UnitSize(f);
  for (size_t i = 0; i < n; ++i) {
    const size_t shift = 8 * (big ? n - 1 - i : i);
    out->push_back(static_cast<char>((v >> shift) & 0xFF));
  }
}

void Encode(const std::u32string& in, const Codec& c, std::string* out) {
  out->clear();
  std::map<char32_t, unsigned char> bytes;  // single-byte forms: character to byte
  if (c.form == Form::kSingleByte) {
    const ByteTable& t = TableOf(c);
    for (int b = 255; b >= 0; --b) {
      if (t[b] != kNone) bytes[t[b]] = static_cast<unsigned char>(b);
    }
  }
  for (char32_t ch : in) {
    switch (c.form) {
      case Form::kSingleByte: {
        auto it = bytes.find(ch);
        out->push_back(it != bytes.end() ? static_cast<char>(it->second) : '?');
        break;
      }
      case Form::kUtf8:
        if (ch < 0x80) {
          out->push_back(static_cast<char>(ch));
        } else if (ch < 0x800) {
          out->push_back(static_cast<char>(0xC0 | (ch >> 6)));
          out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        } else if (ch < 0x10000) {
          out->push_back(static_cast<char>(0xE0 | (ch >> 12)));
          out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
          out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        } else {
          out->push_back(static_cast<char>(0xF0 | (ch >> 18)));
          out->push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
          out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
          out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
        break;
      case Form::kUtf16LE:
      case Form::kUtf16BE:
        if (ch < 0x10000) {
          PutUnit(out, ch, c.form);
        } else {
          PutUnit(out, 0xD800 + ((ch - 0x10000) >> 10), c.form);
          PutUnit(out, 0xDC00 + ((ch - 0x10000) & 0x3FF), c.form);
        }
        break;
      case Form::kUtf32LE:
      case Form::kUtf32BE:
        PutUnit(out, ch, c.form);
        break;
    }
  }
}

}  // namespace

bool KnownEncoding(uint32_t encoding) { return CodecOf(encoding) != nullptr; }

bool SameConversion(uint32_t from, uint32_t to) { return CodecOf(from) == CodecOf(to); }

bool Transcode(const std::string& in, uint32_t from, uint32_t to, std::string* out) {
  std::u32string text;
  Decode(in, *CodecOf(from), &text);
  Encode(text, *CodecOf(to), out);
  return true;
}

}  // namespace host::internal
