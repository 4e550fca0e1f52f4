// The one rule for an offset and a count against a block: on a block whose
// size the host knows, no method touches a unit outside it; on a block of
// unknown size (0) the caller's range is trusted, as long as its end does not
// wrap past the largest Integer. What a range outside a known block gets is
// the family's policy. `Decide` is plain arithmetic on sizes; `InBlock`
// raises what a refusal under kRaise reports.
#pragma once

#include <cstdint>
#include <limits>

namespace jqx::range {

enum class Policy : uint8_t {
  // Refused with the out-of-bounds exception, naming the parameter at fault;
  // on a block of unknown size a negative offset is trusted too.
  kRaise,
  // A count past a known end is cut at the end; a negative offset, one past
  // the end or a negative count is refused silently.
  kClip,
  // Refused silently unless wholly inside, a negative offset always.
  kRefuse,
};

enum class Fault : uint8_t { kNone, kOffset, kCount };

struct Verdict {
  bool ok = false;
  int64_t count = 0;  // the units to work on (cut at the end under kClip)
  // Why not, when !ok: the parameter at fault, its value and the number of
  // values it may take (the out-of-bounds exception reports 0 to bound - 1).
  Fault fault = Fault::kNone;
  int64_t value = 0;
  int64_t bound = 0;
};

// `count` units of 2^unit_shift bytes from byte `offset` in a block of
// `size` bytes (0: unknown). A count of 0 is a place, not a range: inside a known
// block or just past its end. Overflow-safe for every int64 argument.
constexpr Verdict Decide(int64_t size, int64_t offset, int64_t count, Policy policy,
                         unsigned unit_shift = 0) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const bool known = size > 0;
  auto refuse = [&](Fault f, int64_t value, int64_t bound) {
    Verdict v;
    if (policy == Policy::kRaise) {
      v.fault = f;
      v.value = value;
      v.bound = bound;
    }
    return v;
  };
  const bool negative_offset_trusted = policy == Policy::kRaise && !known;
  if (offset < 0 && !negative_offset_trusted) return refuse(Fault::kOffset, offset, size);
  if (known && (offset > size || (offset == size && count != 0))) {
    return refuse(Fault::kOffset, offset, size);
  }
  // Units from the offset to the end of a known block, or to the largest
  // address a trusted range may reach.
  const int64_t room = (known ? size - offset : kMax - (offset > 0 ? offset : 0)) >> unit_shift;
  const int64_t bound = room < kMax ? room + 1 : kMax;
  if (count < 0) return refuse(Fault::kCount, count, bound);
  if (count > room) {
    if (policy != Policy::kClip || !known) return refuse(Fault::kCount, count, bound);
    count = room;
  }
  Verdict v;
  v.ok = true;
  v.count = count;
  return v;
}

// Decide() under kClip for a method to which an empty range is nothing to
// do: the units to work on, or 0. Written out, since it is on the hot path of
// every clipping method: a few compares instead of the general verdict.
constexpr int64_t Clipped(int64_t size, int64_t offset, int64_t count, unsigned unit_shift = 0) {
  // A range that starts inside a known block and counts at least one unit is
  // the case laid out straight: one unsigned comparison settles the offset.
  if (__builtin_expect(
          size > 0 && static_cast<uint64_t>(offset) < static_cast<uint64_t>(size) && count > 0,
          1)) {
    const int64_t room = (size - offset) >> unit_shift;
    return count < room ? count : room;
  }
  if (offset < 0 || count <= 0 || size > 0) return 0;
  const int64_t room = (std::numeric_limits<int64_t>::max() - offset) >> unit_shift;
  return count <= room ? count : 0;
}

// Inside a known block, in two unsigned comparisons: a negative offset or
// count reads as a number above any size. Each test is expected to pass, so
// that the calls inside a block are laid out straight.
constexpr bool InKnownBlock(int64_t size, int64_t offset, int64_t count, unsigned unit_shift) {
  const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
  return __builtin_expect(size > 0, 1) && __builtin_expect(u(offset) <= u(size), 1) &&
         __builtin_expect(u(count) <= (u(size - offset) >> unit_shift), 1);
}

// Decide().ok under kRefuse, a range inside a known block settled inline and
// laid out straight.
constexpr bool Accepts(int64_t size, int64_t offset, int64_t count, unsigned unit_shift = 0) {
  if (InKnownBlock(size, offset, count, unit_shift)) return true;
  return size <= 0 && Decide(size, offset, count, Policy::kRefuse, unit_shift).ok;
}

// Decide() under kRaise: false after raising the out-of-bounds exception
// that names the parameter at fault and the method. A range inside a known
// block is settled inline; the rest (unknown sizes, refusals) out of line.
bool InBlockSlow(int64_t size, int64_t offset, int64_t count, const char* offsetName,
                 const char* countName, const char* method, unsigned unit_shift);

inline bool InBlock(int64_t size, int64_t offset, int64_t count, const char* offsetName,
                    const char* countName, const char* method, unsigned unit_shift = 0) {
  if (InKnownBlock(size, offset, count, unit_shift)) return true;
  return InBlockSlow(size, offset, count, offsetName, countName, method, unit_shift);
}

}  // namespace jqx::range
