// Bitwise combination of blocks, two ways.
// Kernels: for every member, instruction-set level, length and placement of
// S, T and D in one arena (apart, the same range, or partially overlapping),
// run on exact-size guarded copies of the ranges (apart ones each against its
// own inaccessible page, overlapping ones in one block), the ranges after the
// kernel equal the arena after the reference's word-order pass, and nothing
// beside them changes.
// Methods: on guarded blocks (guard page before or after), with D nil, a
// block of any size, the receiver or the second block, no call faults,
// references balance, nothing is raised, and the result, D and both inputs
// equal the byte rule over n = the smaller input, cut to a shorter passed D.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extensions/bits/bitwise_internal.h"
#include "fuzz/fuzz_support.h"
#include "host/host.h"
#include "plugin/declarations.h"
#include "reference/bits_reference.h"
#include "simd/level.h"

namespace {

namespace bi = jqx::bitwise_internal;
using Bytes = std::vector<uint8_t>;

constexpr size_t kArena = 512;

using Input = jqxfuzz::ByteReader;

using jqxfuzz::Check;
using jqxfuzz::Host;

jqx_ref::BitOp RefOp(unsigned member) {
  return member == 0   ? jqx_ref::BitOp::kAnd
         : member == 1 ? jqx_ref::BitOp::kOr
                       : jqx_ref::BitOp::kXor;
}

void Kernels(Input& in) {
  const unsigned member = in.byte() % 6;
  const uint8_t level_byte = in.byte();
  const jqx::simd::LevelList levels = jqx::simd::ArchitectureLevels();
  jqx::simd::Level level = levels.first[level_byte % levels.count];
  if (!jqx::simd::Runs(level)) level = jqx::simd::Detected();
  const bi::BitwiseKernels& k = bi::BitwiseKernelsFor(level);
  const Flush side = level_byte & 0x80 ? Flush::kStart : Flush::kEnd;
  const size_t n = in.word() % 200;
  // Placements: near each other often, so partial overlaps are common.
  const size_t s = in.word() % (kArena - n);
  const size_t nearby = in.byte();
  const size_t t = nearby & 1 ? (s + nearby / 2) % (kArena - n) : in.word() % (kArena - n);
  const size_t d = nearby & 2 ? (s + in.byte() % 40) % (kArena - n) : in.word() % (kArena - n);
  const uint8_t mask = in.byte();

  Bytes start(kArena);
  for (auto& b : start) b = in.byte();
  Bytes expected = start;
  uint8_t* e = expected.data();
  // The ranges on guarded pages: apart ones each against a guard, those that
  // share bytes in one block.
  jqxfuzz::GuardedRanges g(start, {{s, n}, {member == 3 ? s : t, n}, {d, n}}, side);
  if (member < 3) {
    k.combine[member](g[0], g[1], g[2], n);
    jqx_ref::CombineWords(RefOp(member), e + s, e + t, 0, e + d, n);
  } else if (member == 3) {
    k.extract(g[0], g[2], n, mask);
    jqx_ref::CombineWords(jqx_ref::BitOp::kAnd, e + s, nullptr, mask, e + d, n);
  } else {
    const uint8_t m = member == 4 ? 0xFF : mask;
    k.and_bits(g[0], g[1], g[2], n, m);
    jqx_ref::AndBitsWords(e + s, e + t, e + d, n, m);
  }
  Check(g.Result(start) == expected, "kernel differs from the reference");
  Check(g.AroundUntouched(), "kernel wrote beside its ranges");
}

using Pair = REALmemoryBlock(REALmemoryBlock, REALmemoryBlock, REALmemoryBlock);

void Methods(Input& in) {
  host::Instance& h = Host();
  const unsigned member = in.byte() % 6;  // And, Or, XOr, Extract, AndBits, AndBits with mask
  const host::Guard guard = in.byte() & 1 ? host::Guard::After : host::Guard::Before;
  const unsigned destKind = in.byte() % 4;  // nil, passed, the receiver, the second block
  const int64_t mask = static_cast<int8_t>(in.byte()) * 0x101;
  // A passed D of reported size 0 counts as unknown and is trusted with n
  // bytes, so every block that can serve as D here has at least one byte.
  Bytes sb(in.byte() % 41), tb((member == 3 ? 1 : 0) + in.byte() % 41), db(1 + in.byte() % 41);
  for (auto* v : {&sb, &tb, &db}) {
    for (auto& x : *v) x = in.byte();
  }
  REALmemoryBlock s = h.guarded_block(sb, guard), t = h.guarded_block(tb, guard);
  REALmemoryBlock passed = h.guarded_block(db, guard);
  REALmemoryBlock d = destKind == 0 ? nullptr : destKind == 1 ? passed : destKind == 2 ? s : t;
  const bool second = member != 3;

  REALmemoryBlock r = nullptr;
  switch (member) {
    case 0:
      r = h.method<Pair>("MemoryBlock", jqx::decl::BitwiseAndJQX)(s, t, d);
      break;
    case 1:
      r = h.method<Pair>("MemoryBlock", jqx::decl::BitwiseOrJQX)(s, t, d);
      break;
    case 2:
      r = h.method<Pair>("MemoryBlock", jqx::decl::BitwiseXOrJQX)(s, t, d);
      break;
    case 3:
      r = h.method<REALmemoryBlock(REALmemoryBlock, int64_t, REALmemoryBlock)>(
          "MemoryBlock", jqx::decl::ExtractBits64JQX)(s, mask, d);
      break;
    case 4:
      r = h.method<Pair>("MemoryBlock", jqx::decl::AndBits64JQX)(s, t, d);
      break;
    default:
      r = h.method<REALmemoryBlock(REALmemoryBlock, REALmemoryBlock, int64_t, REALmemoryBlock)>(
          "MemoryBlock", jqx::decl::AndBitsMask64JQX)(s, t, mask, d);
      break;
  }
  Check(!h.take_exception().has_value(), "raised on valid blocks");

  // Expected blocks: the reference over copies, aliased like the blocks.
  Bytes es = sb, et = tb, ep = db, fresh;
  size_t n = second ? std::min(sb.size(), tb.size()) : sb.size();
  const bool empty = sb.empty() || (second && tb.empty());
  if (empty) {
    Check(r == nullptr, "empty input gave a block");
  } else {
    Bytes* ed = destKind == 0 ? &fresh : destKind == 1 ? &ep : destKind == 2 ? &es : &et;
    if (destKind == 0) fresh.assign(n, 0);
    if (ed->size() < n) n = ed->size();
    if (member < 3) {
      jqx_ref::CombineWords(RefOp(member), es.data(), et.data(), 0, ed->data(), n);
    } else if (member == 3) {
      jqx_ref::CombineWords(jqx_ref::BitOp::kAnd, es.data(), nullptr, static_cast<uint8_t>(mask),
                            ed->data(), n);
    } else {
      jqx_ref::AndBitsWords(es.data(), et.data(), ed->data(), n,
                            member == 4 ? 0xFF : static_cast<uint8_t>(mask));
    }
    Check(r != nullptr && (d == nullptr || r == d), "wrong result block");
    if (destKind == 0) Check(h.bytes(r) == fresh, "new destination differs");
  }
  Check(h.bytes(s) == es && h.bytes(t) == et && h.bytes(passed) == ep, "a block differs");
  if (r != nullptr) h.release(r);
  h.release(s);
  h.release(t);
  h.release(passed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  if (in.byte() & 1) {
    Kernels(in);
  } else {
    Methods(in);
  }
  return 0;
}
