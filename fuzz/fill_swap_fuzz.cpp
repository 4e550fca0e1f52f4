// Differential fuzzer for fill, invert and byte swapping. For every input:
//  - the invert and reversal kernels at every processor level equal the
//    byte-by-byte rules on exact-size guarded copies (flush against an
//    inaccessible page after, then before), and change nothing outside;
//  - each method called through the host on a guarded block leaves exactly
//    the bytes the rule gives (clipped to the block's end, nothing before its
//    start), raises nothing and keeps its references balanced.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extensions/bytes/fill_swap_internal.h"
#include "extensions/common/swap_internal.h"
#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "plugin/declarations.h"
#include "reference/fill_swap_reference.h"
#include "simd/level.h"

namespace {

using Range = void(REALmemoryBlock, int64_t, int64_t);
using Fill = void(REALmemoryBlock, int64_t, int64_t, int64_t);

struct Fixture {
  std::unique_ptr<host::Instance> h;
  host::Fn<Fill> fill;
  host::Fn<Range> invert, reverse, swap16, swap32;
  Fixture() {
    host::set_failure_reporter([](const std::string& m) {
      std::fprintf(stderr, "host: %s\n", m.c_str());
      std::abort();
    });
    h = host::Instance::load({.version = 2019.1, .capture_log = false});
    fill = h->method<Fill>("MemoryBlock", jqx::decl::fillbytes);
    invert = h->method<Range>("MemoryBlock", jqx::decl::InvertBytesJQX);
    reverse = h->method<Range>("MemoryBlock", jqx::decl::swapBytes);
    swap16 = h->method<Range>("MemoryBlock", jqx::decl::swapBytes16);
    swap32 = h->method<Range>("MemoryBlock", jqx::decl::swapBytes32);
  }
};

using jqxfuzz::Around;
using jqxfuzz::Take64;

void CheckKernels(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> start(data, data + size);
  for (jqx::simd::Level level : jqx::simd::ArchitectureLevels()) {
    if (!jqx::simd::Runs(level)) continue;
    const auto& fills = jqx::fill_swap_internal::FillSwapKernelsFor(level);
    const auto& swaps = jqx::swap_internal::SwapKernelsFor(level);
    for (int k = 0; k < 2; ++k) {
      for (Flush side : {Flush::kEnd, Flush::kStart}) {
        jqxfuzz::GuardedRanges got(start, {{0, size}}, side);
        std::vector<uint8_t> want = start;
        if (k == 0) {
          fills.invert(got[0], size);
          jqx_ref::InvertBytes(want.data(), size);
        } else {
          swaps.reverse(got[0], size);
          jqx_ref::ReverseBytes(want.data(), size);
        }
        if (got.Result(start) != want || !got.AroundUntouched()) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fx;
  if (size < 2) return 0;
  // One byte carries two choices: the remainder by 5 picks the method, the low bit of the quotient
  // the guard side. Byte 13 gives method 3 and, as 13 / 5 = 2 is even, a guard after the block.
  const auto method = static_cast<jqx_ref::Method>(data[0] % 5);
  const bool before = (data[0] / 5) & 1;
  // Spans -384 to 381, so fill values outside the range of a byte occur on both sides: 100 becomes
  // 300 and 0xFF becomes -3.
  const int64_t value = static_cast<int8_t>(data[1]) * 3;
  const uint8_t* p = data + 2;
  size_t left = size - 2;
  // Take64 advances p and shrinks left, so offset, count and block contents must be read in this
  // order.
  const int64_t raw_offset = Take64(p, left);
  const int64_t raw_count = Take64(p, left);
  CheckKernels(p, left);
  if (left == 0) return 0;  // a block of size 0 is one of unknown size

  const int64_t bsize = static_cast<int64_t>(left);
  // With a block of 10 bytes, a raw value of 61 gives 61 >> 2 = 15, 15 % 19 = 15 and 15 - 4 = 11,
  // one past the end.
  const int64_t offset = Around(raw_offset, bsize);
  const int64_t count = Around(raw_count, bsize);
  std::vector<uint8_t> start(p, p + left);
  REALmemoryBlock mb =
      fx.h->guarded_block(start, before ? host::Guard::Before : host::Guard::After);
  switch (method) {
    case jqx_ref::Method::kFill:
      fx.fill(mb, offset, count, value);
      break;
    case jqx_ref::Method::kInvert:
      fx.invert(mb, offset, count);
      break;
    case jqx_ref::Method::kReverse:
      fx.reverse(mb, offset, count);
      break;
    case jqx_ref::Method::kSwap16:
      fx.swap16(mb, offset, count);
      break;
    case jqx_ref::Method::kSwap32:
      fx.swap32(mb, offset, count);
      break;
  }
  std::vector<uint8_t> want = start;
  jqx_ref::MethodOnBlock(want, true, method, offset, count, value);
  // A pending exception fails for every offset and count, negative ones included. The balance is
  // read while mb is still held, so the release has to come afterwards.
  if (fx.h->bytes(mb) != want || fx.h->take_exception() || !fx.h->balanced()) std::abort();
  fx.h->release(mb);
  return 0;
}
