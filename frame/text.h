// rbText: a host string's text as bytes in a wanted encoding, converted by the
// host only when the text is not plain ASCII.
#pragma once

#include <cstdint>

#include "sdk/plugin_sdk.h"

class rbText {
 public:
  enum State : int32_t { kOtherEncoding = 0, kAscii = 1, kUnchecked = 2, kNotAscii = 3 };
  enum View : int {
    kView0 = 0,
    kMacRoman = 1,
    kAsciiView = 2,
    kUTF8 = 3,
    kView4 = 4,
    kUTF16 = 5,
    kUTF32 = 6
  };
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
  struct ViewSlot {
    const void* address;
    int64_t length;
    void* owned;            // freed on destruction
    REALstringData record;  // handed back to the host when `release` is set
    bool release;
  };

  void Reset();
  void EmptyView(int view);  // gives back what the view owns, then length 0
  void ShowStoredBytes();    // views 0 to 4: the source's stored bytes

  uint64_t check1_;
  REALstring source_;
  REALstring strings_[kViews];
  ViewSlot views_[kViews];
  uint32_t encoding_;
  int32_t state_;
  uint64_t check2_;
};

// Zero-filled constants that empty views point at, so a view is never nil.
extern const uint8_t EmptyBuffer[16];
extern const uint16_t EmptyBufferUInt16[8];
extern const uint32_t EmptyBufferUInt32[4];
