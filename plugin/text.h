// rbText: a host string's text as bytes in a wanted encoding, converted by the
// host only when the text is not plain ASCII.
#pragma once

#include <cstdint>

#include "sdk/plugin_sdk.h"

class rbText {
 public:
  enum State : int32_t { kOtherEncoding = 0, kAscii = 1, kUnchecked = 2, kNotAscii = 3 };
  enum View : int { kView0 = 0, kMacRoman = 1, kAsciiView = 2, kUTF8 = 3, kView4 = 4, kUTF16 = 5, kUTF32 = 6 };
  static constexpr int kViews = 7;

  explicit rbText(REALstring s);
  ~rbText();
  rbText(const rbText&) = delete;
  rbText& operator=(const rbText&) = delete;

  void CheckASCII();
  void ConvertMacRoman();

  const void* address(int view) const;
  int64_t length(int view) const;  // -1: not computed yet
  int32_t state() const;
  uint32_t encoding() const;
  REALstring source() const;

 private:
  struct Impl;
  // The layout (guard words, handles, views) lives in text.cpp.
  alignas(16) unsigned char storage_[1024];
};
