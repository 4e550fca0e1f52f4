#include "frame/text.h"

#include <cstdlib>
#include <cstring>

#include "frame/errors.h"
#include "frame/glue.h"
#include "frame/marshal.h"

const uint8_t EmptyBuffer[16] = {};
const uint16_t EmptyBufferUInt16[8] = {};
const uint32_t EmptyBufferUInt32[4] = {};

namespace {

// 'rbTx' read as a big-endian number: survives in a dump, easy to spot.
constexpr uint64_t kGuard = 0x72625478u;

const void* EmptyFor(int view) {
  if (view == rbText::kUTF16) return EmptyBufferUInt16;
  if (view == rbText::kUTF32) return EmptyBufferUInt32;
  return EmptyBuffer;
}

bool ValidView(int view) { return view >= 0 && view < rbText::kViews; }

}  // namespace

rbText::rbText(REALstring s) {
  Reset();
  if (s == nullptr) return;
  REALLockString(s);
  source_ = s;
  state_ = kUnchecked;
  for (ViewSlot& v : views_) v.length = -1;
  if (!REALHasGetStringEncoding()) {
    encoding_ = kREALTextEncodingMacRoman;
    return;
  }
  const uint32_t e = REALGetStringEncoding(s);
  encoding_ = e;
  state_ = kOtherEncoding;
  switch (e) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
      state_ = kUnchecked;
      break;
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8: {
      state_ = kUnchecked;
      rbData bytes(s);
      if (bytes.data() != nullptr) {
        // ASCII text is UTF-8 too; UTF-8 is ASCII only once checked.
        if (e == kREALTextEncodingASCII) {
          views_[kAsciiView].address = bytes.data();
          views_[kAsciiView].length = bytes.length();
        }
        views_[kUTF8].address = bytes.data();
        views_[kUTF8].length = bytes.length();
      }
      break;
    }
    case kREALTextEncodingUTF16:
    case kREALTextEncodingUTF32:
    case kREALTextEncodingUTF16BE:
    case kREALTextEncodingUTF16LE:
    case kREALTextEncodingUTF32BE:
    case kREALTextEncodingUTF32LE:
      state_ = kNotAscii;
      break;
    case kREALTextEncodingUnknown: {
      state_ = kUnchecked;
      CheckASCII();
      if (state_ == kAscii) break;
      // Bytes of unknown meaning are taken as MacRoman text.
      REALstring macRoman = nullptr;
      {
        rbData bytes(source_);
        macRoman = REALBuildUnicodeString(bytes.data(), bytes.length(), kREALTextEncodingMacRoman);
      }
      if (macRoman != nullptr && macRoman != source_) {
        REALLockString(macRoman);
        REALUnlockString(source_);
        source_ = macRoman;
        encoding_ = REALGetStringEncoding(macRoman);  // 0 without the service
      }
      state_ = kNotAscii;
      REALUnlockString(macRoman);
      if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "REALBuildUnicodeString failed");
      break;
    }
    default:
      break;
  }
}

rbText::~rbText() {
  if (DebugOn()) {
    if (check1_ != kGuard) {
      LogMessageX("%s%s %lu", kLogPrefix, "Check1 in rbText invalid",
                  static_cast<unsigned long>(check1_));
    }
    if (check2_ != kGuard) {
      LogMessageX("%s%s %lu", kLogPrefix, "Check2 in rbText invalid",
                  static_cast<unsigned long>(check2_));
    }
  }
  REALUnlockString(source_);
  for (REALstring s : strings_) REALUnlockString(s);
  for (int i = 0; i < kViews; ++i) EmptyView(i);
  Reset();
}

void rbText::Reset() {
  check1_ = kGuard;
  check2_ = kGuard;
  source_ = nullptr;
  for (REALstring& s : strings_) s = nullptr;
  for (int i = 0; i < kViews; ++i) {
    ViewSlot& v = views_[i];
    v.address = EmptyFor(i);
    v.length = 0;
    v.owned = nullptr;
    v.record = REALstringData{};
    v.release = false;
  }
  encoding_ = kREALTextEncodingASCII;
  state_ = kAscii;
}

void rbText::EmptyView(int view) {
  ViewSlot& v = views_[view];
  if (v.release) REALDisposeStringData(&v.record);
  std::free(v.owned);
  v.record = REALstringData{};
  v.release = false;
  v.owned = nullptr;
  v.address = EmptyFor(view);
  v.length = 0;
}

void rbText::ShowStoredBytes() {
  rbData bytes(source_);
  for (int i = kView0; i <= kView4; ++i) {
    EmptyView(i);
    if (bytes.data() != nullptr) {
      views_[i].address = bytes.data();
      views_[i].length = bytes.length();
    }
  }
}

void rbText::CheckASCII() {
  if (state_ != kUnchecked || source_ == nullptr) return;
  {
    rbData bytes(source_);
    const uint8_t* p = bytes.data();
    for (int64_t i = 0; i < bytes.length(); ++i) {
      if (p[i] >= 0x80) {
        state_ = kNotAscii;
        return;
      }
    }
  }
  state_ = kAscii;
  ShowStoredBytes();
}

void rbText::ConvertMacRoman() {
  EmptyView(kMacRoman);
  if (source_ == nullptr) return;
  CheckASCII();
  if (state_ == kAscii) {
    // Pure ASCII is MacRoman already; also shown again on a repeated call.
    ShowStoredBytes();
    return;
  }

  ViewSlot& v = views_[kMacRoman];
  if (!REALGetStringData(source_, kREALTextEncodingMacRoman, &v.record)) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "REALGetStringData failed.");
    return;
  }
  v.release = true;
  if (v.record.data == nullptr) return;
  v.address = v.record.data;
  v.length = static_cast<int64_t>(v.record.length);

  // Callers rely on a zero after the text.
  const auto* bytes = static_cast<const uint8_t*>(v.record.data);
  if (v.length > 0 && bytes[v.record.length] != 0) {
    if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "String is not zero terminated. Fixed.");
    void* copy = std::calloc(v.record.length + 4, 1);
    if (copy == nullptr) {
      if (DebugOn()) LogMessageX("%s%s", kLogPrefix, "Out of memory");
      v.address = EmptyBuffer;
      v.length = 0;
      return;
    }
    std::memcpy(copy, bytes, v.record.length);
    v.owned = copy;
    v.address = copy;
  }
}

const void* rbText::address(int view) const {
  return ValidView(view) ? views_[view].address : nullptr;
}

int64_t rbText::length(int view) const { return ValidView(view) ? views_[view].length : 0; }

int32_t rbText::state() const { return state_; }

uint32_t rbText::encoding() const { return encoding_; }

REALstring rbText::source() const { return source_; }
