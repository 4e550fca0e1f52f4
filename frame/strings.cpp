#include "frame/strings.h"

#include "frame/glue.h"
#include "frame/log.h"
#include "frame/plugin_state.h"

namespace {

bool AllBelow0x80(const uint8_t* p, int64_t n) {
  uint8_t any = 0;
  for (int64_t i = 0; i < n; ++i) any |= p[i];
  return (any & 0x80u) == 0;
}

REALstring BuildWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  if (rbversion_rbversion >= 2012.0) return REALBuildStringWithEncoding(bytes, count, encoding);
  REALstring s = REALBuildString(bytes, count);
  if (s == nullptr) return nullptr;
  REALSetStringEncoding(s, encoding);
  return s;
}

REALstring BuildFromUTF16(const char* bytes, int32_t count) {
  REALstring temporary = nullptr;
  if (rbversion_rbversion >= 2012.0) {
    temporary = REALBuildStringWithEncoding(bytes, count, kREALTextEncodingUTF16);
  } else {
    temporary = REALBuildString(bytes, count);
    if (temporary == nullptr) {
      if (DebugOn())
        LogMessageX("%s%s", kLogPrefix, "Out of memory in REALBuildUnicodeStringUTF16.");
      return nullptr;
    }
    REALSetStringEncoding(temporary, kREALTextEncodingUTF16);
  }
  if (temporary == nullptr) return nullptr;
  REALstring converted = REALConvertString(temporary, kREALTextEncodingUTF8);
  REALUnlockString(temporary);
  return converted;
}

}  // namespace

REALstring BuildText(const void* bytes, int64_t count, uint32_t encoding) {
  if (bytes == nullptr || count <= 0) return nullptr;
  if (count >= (int64_t{1} << 31)) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "Count too big for REALBuildUnicodeString.");
    return nullptr;
  }
  const auto* p = static_cast<const char*>(bytes);
  const auto n = static_cast<int32_t>(count);
  switch (encoding) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
    case kREALTextEncodingUnknown:
      if (AllBelow0x80(static_cast<const uint8_t*>(bytes), count))
        encoding = kREALTextEncodingASCII;
      break;
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8:
      break;
    case kREALTextEncodingUTF16:
      return BuildFromUTF16(p, n);
    default:
      if (DebugOn()) {
        LogMessageX("%s%s %u", kLogPrefix, "Unknown encoding in REALBuildUnicodeString", encoding);
      }
      break;
  }
  return BuildWithEncoding(p, n, encoding);
}
