// Differential fuzzer for byte-order conversion. For every input:
//  - the unit-swap kernels at every processor level equal the per-element
//    reference on the input's bytes, on exact-size guarded copies (flush
//    against an inaccessible page after, then before), and change nothing
//    outside the range;
//  - an in-place member called through the host on a guarded block leaves
//    exactly the bytes the rule gives (nothing for a range that does not fit),
//    raises nothing and keeps its references balanced.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extensions/common/swap_internal.h"
#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "reference/byte_order_reference.h"
#include "simd/level.h"

namespace {

struct Member {
  const char* name;
  size_t width;
  bool reverses;
};
const Member kMembers[] = {
    {"EndianS32_BtoNJQX", 4, true}, {"EndianS32_NtoLJQX", 4, false}, {"EndianU32_LtoBJQX", 4, true},
    {"EndianS16_BtoLJQX", 2, true}, {"EndianU16_LtoNJQX", 2, false}, {"EndianU16_NtoBJQX", 2, true},
    {"EndianSwap16JQX", 2, true},   {"EndianSwap32JQX", 4, true},
};
constexpr size_t kMemberCount = sizeof kMembers / sizeof kMembers[0];

using Sig = void(REALmemoryBlock, int64_t, int64_t);

struct Fixture {
  std::unique_ptr<host::Instance> h;
  host::Fn<Sig> fns[kMemberCount];
  Fixture() {
    host::set_failure_reporter([](const std::string& m) {
      std::fprintf(stderr, "host: %s\n", m.c_str());
      std::abort();
    });
    h = host::Instance::load({.version = 2019.1, .capture_log = false});
    for (size_t i = 0; i < kMemberCount; ++i) {
      fns[i] = h->method<Sig>(
          "MemoryBlock", std::string(kMembers[i].name) + "(offset as integer,count as integer)");
    }
  }
};

using jqxfuzz::Around;
using jqxfuzz::Take64;

void CheckKernels(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> start(data, data + size);
  for (size_t width : {size_t{2}, size_t{4}}) {
    const size_t units = size / width;
    for (jqx::simd::Level level : jqx::simd::ArchitectureLevels()) {
      if (!jqx::simd::Runs(level)) continue;
      const jqx::swap_internal::SwapKernels& k = jqx::swap_internal::SwapKernelsFor(level);
      for (Flush side : {Flush::kEnd, Flush::kStart}) {
        jqxfuzz::GuardedRanges got(start, {{0, units * width}}, side);
        (width == 2 ? k.units16 : k.units32)(got[0], units * width);
        std::vector<uint8_t> want = start;
        jqx_ref::ReverseElements(want.data(), units, width);
        if (got.Result(start) != want || !got.AroundUntouched()) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fx;
  if (size < 1) return 0;
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  const Member& m = kMembers[data[0] % kMemberCount];
  const bool before = (data[0] / kMemberCount) & 1;
  const int64_t raw_offset = Take64(p, left);
  const int64_t raw_count = Take64(p, left);
  CheckKernels(p, left);
  if (left == 0) return 0;  // a block of size 0 is one of unknown size

  const int64_t bsize = static_cast<int64_t>(left);
  const int64_t offset = Around(raw_offset, bsize);
  const int64_t count = Around(raw_count, bsize);
  std::vector<uint8_t> start(p, p + left);
  REALmemoryBlock mb =
      fx.h->guarded_block(start, before ? host::Guard::Before : host::Guard::After);
  fx.fns[&m - kMembers](mb, offset, count);
  std::vector<uint8_t> want = start;
  jqx_ref::InPlaceMember(want, true, m.reverses, m.width, offset, count);
  if (fx.h->bytes(mb) != want || fx.h->take_exception() || !fx.h->balanced()) std::abort();
  fx.h->release(mb);
  return 0;
}
