// Slicing methods on guarded blocks with arguments around 0, the size and the
// 64-bit extremes. Invariants: no fault (a byte past a guarded block traps),
// references balance after every call, nothing raised, and every result or
// written block equals the plain reference of its rule.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "plugin/declarations.h"
#include "reference/slicing_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of the input act as a script: the harness draws sizes, contents and choices from it in
// order, so adding or moving a draw changes what an existing corpus file exercises.
struct Input : jqxfuzz::ByteReader {
  // An argument near one of the interesting points.
  int64_t argument(int64_t size) {
    const uint8_t k = byte();
    // The signed remainder keeps delta within -5 .. 5: byte 200 reads as -56, and -56 % 6 is -2.
    const int64_t delta = static_cast<int8_t>(byte()) % 6;
    switch (k % 5) {
      case 0:
        return delta;
      case 1:
        return size + delta;
      case 2:
        // The magnitude of delta is subtracted, and added in the next case, so the sum steps
        // inward from the extreme and cannot overflow. A delta of -2 gives the maximum minus 2.
        return std::numeric_limits<int64_t>::max() - (delta < 0 ? -delta : delta);
      case 3:
        return std::numeric_limits<int64_t>::min() + (delta < 0 ? -delta : delta);
      default:
        return -1 - (delta < 0 ? -delta : delta);
    }
  }
};

using jqxfuzz::Check;
using jqxfuzz::Host;

Bytes Slice(const Bytes& b, int64_t offset, int64_t count) {
  // The count is tested before offset is used, because offset may be negative or a 64-bit extreme
  // when the reference grants nothing. With a positive count the range must lie inside b.
  if (count <= 0) return {};
  return Bytes(b.begin() + offset, b.begin() + offset + count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::Instance& h = Host();
  Input in{{data, size}};
  // Sizes run from 0 to 70; 0 is kept for the slices and dropped below for the other methods.
  const int64_t n = in.byte() % 71;
  Bytes contents(static_cast<size_t>(n));
  for (auto& c : contents) c = in.byte();
  REALmemoryBlock mb = h.guarded_block(contents);
  const int64_t a = in.argument(n);
  const int64_t b = in.argument(n);

  using Block1 = REALmemoryBlock(REALmemoryBlock, int64_t);
  // Shared ending for the calls that return a block. The bytes are copied out before the release,
  // and a null result counts as empty, so it compares equal to an empty slice.
  auto result = [&](REALmemoryBlock r) {
    Check(!h.exception_pending(), "unexpected exception");
    Check(h.balanced(), "references not balanced");
    Bytes got = r == nullptr ? Bytes{} : h.bytes(r);
    if (r != nullptr) h.release(r);
    return got;
  };

  const int which = in.byte() % 6;
  // A block of size 0 is one of unknown size: the string and code methods
  // then trust the caller's range, so only the slices may see it.
  if (n == 0 && which >= 3) {
    // This early exit still gives back the block made above, as the normal end of the run does.
    h.release(mb);
    return 0;
  }
  switch (which) {
    case 0: {
      // The form without a count is held to the rule of the two-argument form with the whole size
      // n as the count.
      auto f = h.method<Block1>("MemoryBlock", jqx::decl::getMid1);
      Check(result(f(mb, a)) == Slice(contents, a, slicing_ref::Mid(n, a, n)), "MidJQX(offset)");
      break;
    }
    case 1: {
      auto f = h.method<REALmemoryBlock(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock",
                                                                            jqx::decl::getMid2);
      Check(result(f(mb, a, b)) == Slice(contents, a, slicing_ref::Mid(n, a, b)), "MidJQX");
      break;
    }
    case 2: {
      auto l = h.method<Block1>("MemoryBlock", jqx::decl::getLeft);
      auto r = h.method<Block1>("MemoryBlock", jqx::decl::getRight);
      // One length serves both edges: with n = 10 and k = 3, left must be bytes 0 .. 2 and right
      // bytes 7 .. 9.
      const int64_t k = slicing_ref::Edge(n, a);
      Check(result(l(mb, a)) == Slice(contents, 0, k), "LeftJQX");
      Check(result(r(mb, a)) == Slice(contents, n - k, k), "RightJQX");
      break;
    }
    case 3: {
      auto f = h.method<REALstring(REALmemoryBlock, int64_t, int64_t)>("MemoryBlock",
                                                                       jqx::decl::getString);
      REALstring s = f(mb, a, b);
      Check(h.balanced(), "references not balanced");
      const int64_t k = slicing_ref::StringRead(n, a, b);
      const Bytes want = Slice(contents, a, k);
      // A null string stands for an empty one here, matching the empty slice expected when k is 0.
      const std::string got = s == nullptr ? std::string() : h.string_bytes(s);
      Check(got == std::string(want.begin(), want.end()), "GetStringJQX");
      if (s != nullptr) h.release(s);
      break;
    }
    case 4: {
      auto f =
          h.method<void(REALmemoryBlock, REALstring, int64_t)>("MemoryBlock", jqx::decl::setString);
      // Up to 79 bytes, more than the largest block of 70, so writes that do not fit whole are
      // tried too.
      std::string text(in.byte() % 80, 'x');
      for (auto& c : text) c = static_cast<char>(in.byte());
      REALstring s = h.string(text, kREALTextEncodingUnknown);
      f(mb, s, a);
      Check(h.balanced(), "references not balanced");
      // Starting from the old contents means the comparison also catches a change outside the k
      // bytes written.
      Bytes want = contents;
      const int64_t k = slicing_ref::StringWrite(n, a, static_cast<int64_t>(text.size()));
      // The guard keeps a out of the pointer arithmetic unless the reference allows a write, since
      // a may be far outside the block.
      if (k > 0) std::memcpy(want.data() + a, text.data(), static_cast<size_t>(k));
      Check(h.bytes(mb) == want, "SetStringJQX");
      h.release(s);
      break;
    }
    default: {
      const char* decl = jqx::decl::getOSType;
      auto get = h.method<REALstring(REALmemoryBlock, int64_t)>("MemoryBlock", decl);
      auto set = h.setter<void(REALmemoryBlock, int64_t, REALstring)>("MemoryBlock", decl);
      const bool fits = slicing_ref::CodeFits(n, a);
      REALstring s = get(mb, a);
      Check(h.balanced(), "references not balanced");
      // Both directions are tested: a string must come back when the code fits, and null when it
      // does not.
      Check((s != nullptr) == fits, "OSTypeJQX getter refusal");
      if (fits) {
        const std::string got = h.string_bytes(s);
        Check(got.size() == 4, "OSTypeJQX getter length");
        for (int i = 0; i < 4; ++i) {
          // The string holds the four bytes in reverse: for a = 2, got[0] is contents[5] and
          // got[3] is contents[2].
          Check(static_cast<uint8_t>(got[i]) == contents[a + 3 - i], "OSTypeJQX getter bytes");
        }
        // Writing the code back leaves the block as it was.
        set(mb, a, s);
        Check(h.balanced(), "references not balanced");
        Check(h.bytes(mb) == contents, "OSTypeJQX round trip");
      }
      if (s != nullptr) h.release(s);
      break;
    }
  }
  // Methods from case 3 on do not go through result, so this is where an exception they left
  // pending shows.
  Check(!h.exception_pending(), "unexpected exception");
  h.release(mb);
  return 0;
}
