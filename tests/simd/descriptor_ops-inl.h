// Every operation of the descriptor D against its lane rule: on vectors of
// edge values (each lane type's 0, 1, extremes and their neighbours, every
// pair of them in some lane), on equal and nearly equal vectors, and on
// seeded random ones; masks with every single byte set and random ones. The
// rules are written here, lane by lane, from what each operation promises
// (the comments of simd/x86_128-inl.h), never from another descriptor. An
// operation a descriptor lacks is skipped (X512 has a subset).
//
// Included inside a namespace of its own per descriptor and level, inside
// that level's target region, after the descriptor and `using D = ...;`.
// Needs <cstddef>, <cstdint>, <type_traits> and tests/simd/descriptor_ops.h.
// Defines Check(outcome). Only plain loops here: the rules must not be
// compiled from code the operations share. The checks are members of a
// template, so that an operation a descriptor lacks is never compiled.

template <class E>
struct Ops {
  using D = E;
  // Width of a vector in bytes. The checks keep vectors as plain byte arrays of this length, and
  // the number of lanes of a type T is kN / sizeof(T).
  static constexpr size_t kN = D::kBytes;
  using V = typename D::V;
  static constexpr D d{};
  // X512 keeps to the operations its families use.
  static constexpr bool kFull = kN <= 32;

  // The cast back to T matters: for uint8_t it gives 255, which is not below 0, while for int8_t
  // it gives -1, which is.
  template <class T>
  static constexpr bool kSigned = static_cast<T>(-1) < T{0};

  // Lane i of the byte array p, with i counted in lanes and not bytes. The copy works at any
  // alignment and breaks no aliasing rule, so one buffer can be read as lanes of different types.
  template <class T>
  static T Get(const uint8_t* p, size_t i) {
    T v;
    __builtin_memcpy(&v, p + i * sizeof(T), sizeof(T));
    return v;
  }
  template <class T>
  static void Put(uint8_t* p, size_t i, T v) {
    __builtin_memcpy(p + i * sizeof(T), &v, sizeof(T));
  }

  // A xorshift generator. The state must not be 0, since 0 would map to itself for ever. The
  // checks share one generator by reference, so the number of draws one check makes decides the
  // inputs of those after it.
  struct Rng {
    uint64_t s;
    uint64_t Next() {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      return s;
    }
  };

  // The edge values of T as its bits: the extremes, their neighbours, 0, 1.
  template <class T>
  static T Edge(size_t k) {
    using L = std::numeric_limits<T>;
    // For int8_t this is 0, 1, 127, 126, -128, -127, 64, -1. For uint8_t it is 0, 1, 255, 254, 0,
    // 1, 128, 2: the minimum is 0 there, so two entries repeat, and 128 is the value with only the
    // top bit set.
    const T edges[8] = {T{0},
                        T{1},
                        static_cast<T>(L::max()),
                        static_cast<T>(L::max() - 1),
                        static_cast<T>(L::min()),
                        static_cast<T>(L::min() + 1),
                        static_cast<T>(L::max() / 2 + 1),
                        static_cast<T>(kSigned<T> ? -1 : 2)};
    // The index wraps, so callers can pass a lane number plus a round without a bound of their
    // own.
    return edges[k % 8];
  }

  // 64 rounds for the 8 x 8 pairs of edge values, 2 with equal vectors and 64 random ones. Inputs
  // has the same borders, 64 and 66, written out, so the two must change together.
  static constexpr int kRounds = 64 + 2 + 64;

  // The inputs of round r for lanes of T: rounds 0..63 put every pair of edge
  // values into lane 0 (and shifted pairs into the others), 64 and 65 give
  // equal vectors, the rest random vectors that agree in random bytes.
  template <class T>
  static void Inputs(int r, Rng& rng, uint8_t* a, uint8_t* b) {
    constexpr size_t lanes = kN / sizeof(T);
    if (r < 64) {
      for (size_t i = 0; i < lanes; ++i) {
        // In lane 0, a steps through the edges with r and b moves on once in eight rounds. Round
        // 13 gives a edge 5 (13 % 8) and b edge 1 (13 / 8); lane 1 then has edges 6 and 2.
        Put<T>(a, i, Edge<T>(i + static_cast<size_t>(r)));
        Put<T>(b, i, Edge<T>(i + static_cast<size_t>(r) / 8));
      }
      // The edge rounds leave before any draw, so they do not advance the generator.
      return;
    }
    for (size_t i = 0; i < kN; ++i) a[i] = static_cast<uint8_t>(rng.Next());
    for (size_t i = 0; i < kN; ++i) {
      const uint64_t x = rng.Next();
      // The low bit of x decides whether the byte is copied from a, and bits 8 to 15 supply the
      // new value otherwise, so choice and value come from different bits. Copying about half the
      // bytes gives wide lanes that differ in only some of their bytes, which a comparison of too
      // few bytes would take for equal.
      b[i] = r < 66 || (x & 1) != 0 ? a[i] : static_cast<uint8_t>(x >> 8);
    }
  }

  // Collects the results of one run in the caller's Outcome, which it does not own. Only the first
  // mismatch is kept; a later one never overwrites it.
  struct Checker {
    descriptor_ops::Outcome* out;

    void Compare(const char* op, const uint8_t* got, const uint8_t* want, size_t n,
                 const uint8_t* a, const uint8_t* b) {
      // Counted before the early return, so the total covers comparisons made after a mismatch as
      // well.
      ++out->compared;
      if (out->op != nullptr) return;
      bool same = true;
      for (size_t i = 0; i < n; ++i) same = same && got[i] == want[i];
      if (same) return;
      out->op = op;
      // The comparison above covers all n bytes, but the record holds no more than the Outcome's
      // arrays do. A mismatch beyond that is still reported by name, though the differing byte is
      // not among those recorded.
      out->bytes = n < sizeof out->a ? n : sizeof out->a;
      for (size_t i = 0; i < out->bytes; ++i) {
        out->got[i] = got[i];
        out->want[i] = want[i];
        // A check with one input or none passes null, which is recorded as zeros.
        out->a[i] = a != nullptr ? a[i] : 0;
        out->b[i] = b != nullptr ? b[i] : 0;
      }
    }
    // Stores the vector to bytes first, so this form relies on StoreU, which CheckMemory tests
    // before the others run.
    void Compare(const char* op, V v, const uint8_t* want, const uint8_t* a, const uint8_t* b) {
      uint8_t got[kN];
      StoreU(d, got, v);
      Compare(op, got, want, kN, a, b);
    }
  };

  // A mask as bytes of all ones or zeros: a vector, or (X512) a bit a byte.
  template <class M>
  static void MaskBytes(M m, uint8_t* out) {
    if constexpr (!std::is_integral_v<M>) {
      StoreU(d, out, m);
    } else {
      // Bit i stands for byte i: a mask of 0b101 gives FF 00 FF and then zeros. This brings both
      // kinds of mask to one form that can be compared.
      for (size_t i = 0; i < kN; ++i) out[i] = ((m >> i) & 1) != 0 ? 0xFF : 0;
    }
  }

  // ---------------------------------------------------------------- memory and values

  static void CheckMemory(Checker& c, Rng& rng) {
    // Three vectors long, so that a vector can start at any offset from 0 to 2 * kN. The alignment
    // of 64 makes buf + kN and out + kN fit for the aligned load and the stream below, for vectors
    // of 16, 32 or 64 bytes.
    alignas(64) uint8_t buf[3 * kN], out[3 * kN], want[3 * kN];
    for (auto& x : buf) x = static_cast<uint8_t>(rng.Next());
    for (size_t at = 0; at <= 2 * kN; ++at) {
      // The filler is put back for each offset. Comparing the whole buffer then shows a store that
      // writes before or after its kN bytes, not just one that writes wrong values.
      for (size_t i = 0; i < 3 * kN; ++i) out[i] = 0xA5;
      StoreU(d, out + at, LoadU(d, buf + at));
      for (size_t i = 0; i < 3 * kN; ++i) want[i] = i >= at && i < at + kN ? buf[i] : 0xA5;
      c.Compare("LoadU/StoreU", out, want, 3 * kN, buf + at, nullptr);
    }
    // Clears what the loop left, so the comparison below passes only if Stream has written the
    // bytes itself.
    for (size_t i = 0; i < 3 * kN; ++i) out[i] = 0;
    Stream(d, out + kN, LoadAligned(d, buf + kN));
    Fence(d);
    c.Compare("LoadAligned/Stream", out + kN, buf + kN, kN, buf + kN, nullptr);
    uint8_t dup[kN], zero[kN] = {};
    // Starting at 5 makes the 16-byte source unaligned. The same 16 bytes are expected in each
    // block: with kN = 32, bytes 0 and 16 are both buf[5].
    for (size_t i = 0; i < kN; ++i) dup[i] = buf[5 + i % 16];
    c.Compare("LoadDup128", LoadDup128(d, buf + 5), dup, buf + 5, nullptr);
    c.Compare("Zero", Zero(d), zero, nullptr, nullptr);
  }

  template <class T>
  static void CheckSet1(Checker& c) {
    for (size_t k = 0; k < 8; ++k) {
      uint8_t want[kN];
      for (size_t i = 0; i < kN / sizeof(T); ++i) Put<T>(want, i, Edge<T>(k));
      // The expected bytes are also passed as the input, so a mismatch records the value that was
      // to be broadcast.
      c.Compare("Set1", Set1<T>(d, Edge<T>(k)), want, want, nullptr);
    }
  }

  // ---------------------------------------------------------------- logic and masks

  static void CheckLogic(Checker& c, Rng& rng) {
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN];
      Inputs<uint8_t>(r, rng, a, b);
      const V va = LoadU(d, a), vb = LoadU(d, b);
      for (size_t i = 0; i < kN; ++i) w[i] = a[i] & b[i];
      c.Compare("And", And(d, va, vb), w, a, b);
      for (size_t i = 0; i < kN; ++i) w[i] = a[i] | b[i];
      c.Compare("Or", Or(d, va, vb), w, a, b);
      for (size_t i = 0; i < kN; ++i) w[i] = a[i] ^ b[i];
      c.Compare("Xor", Xor(d, va, vb), w, a, b);
      // It is the first operand that is complemented. Swapping a and b would give a different
      // result: a = 0x0F, b = 0xFF gives 0xF0, the other way round 0.
      for (size_t i = 0; i < kN; ++i) w[i] = static_cast<uint8_t>(~a[i] & b[i]);
      c.Compare("AndNot", AndNot(d, va, vb), w, a, b);
      for (size_t i = 0; i < kN; ++i) w[i] = static_cast<uint8_t>(~a[i]);
      c.Compare("Not", Not(d, va), w, a, b);
    }
  }

  template <class T>
  static void CheckEq(Checker& c, Rng& rng) {
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN], got[kN];
      Inputs<T>(r, rng, a, b);
      for (size_t i = 0; i < kN / sizeof(T); ++i) {
        // For lanes narrower than int, ~T{0} is an int, so it is cast back to T to give a lane of
        // all ones.
        Put<T>(w, i, Get<T>(a, i) == Get<T>(b, i) ? static_cast<T>(~T{0}) : T{0});
      }
      // Eq may return a vector or an integer mask, so the result goes through MaskBytes before it
      // is compared.
      MaskBytes(Eq<T>(d, LoadU(d, a), LoadU(d, b)), got);
      c.Compare("Eq", got, w, kN, a, b);
    }
  }

  // The queries on masks of every single set byte, none, all, and random ones.
  static void CheckMaskQueries(Checker& c, Rng& rng) {
    uint8_t a[kN];
    // No byte of a is 0. A byte of b set to 0 below therefore never equals its partner, and Eq
    // gives exactly the mask that was chosen.
    for (size_t i = 0; i < kN; ++i) a[i] = static_cast<uint8_t>(i + 1);
    for (size_t trial = 0; trial < kN + 2 + 64; ++trial) {
      uint8_t b[kN];
      const uint64_t pick = rng.Next();
      for (size_t i = 0; i < kN; ++i) {
        // The first kN trials set one byte, the next sets none, the one after sets all. In the
        // random trials a byte is set if its bit of pick is 1 and a further draw is not a multiple
        // of 4, so about 3 in 8 are.
        bool set = trial < kN        ? i == trial
                   : trial == kN     ? false
                   : trial == kN + 1 ? true
                                     : ((pick >> (i % 64)) & 1) != 0 && (rng.Next() & 3) != 0;
        b[i] = set ? a[i] : 0;
      }
      const auto m = Eq<uint8_t>(d, LoadU(d, a), LoadU(d, b));
      size_t first = kN, count = 0;
      // Walking down leaves the lowest set byte in first. If none is set it stays kN.
      for (size_t i = kN; i-- > 0;) {
        if (b[i] != 0) {
          first = i;
          ++count;
        }
      }
      uint8_t got[4] = {AnyTrue(d, m), AllTrue(d, m), 0, 0};
      const uint8_t want[4] = {count > 0, count == kN, static_cast<uint8_t>(first), 1};
      // FirstTrue is called only when some byte is set. For an empty mask kN is filled in on this
      // side, matching the start value of first.
      got[2] = count > 0 ? static_cast<uint8_t>(FirstTrue(d, m)) : static_cast<uint8_t>(kN);
      // The lanes visited in order, each once, and those from lane k on.
      TrueLanes lanes = LanesOf(d, m);
      // Walks the set bytes upwards and expects the iterator to name the same ones. With bytes 2
      // and 5 set, First must give 2, then 5 after one DropFirst, and Any must be false after the
      // second.
      bool visits = true;
      for (size_t i = 0; i < kN; ++i) {
        if (b[i] == 0) continue;
        visits = visits && lanes.Any() && lanes.First() == i;
        lanes.DropFirst();
      }
      visits = visits && !lanes.Any();
      // In the single-byte trials k is the set byte itself, so DropBelow(k) must keep it: the
      // bound is inclusive. A fresh iterator is needed because the walk above has used up the
      // other one.
      const size_t k = trial % kN;
      TrueLanes above = LanesOf(d, m);
      above.DropBelow(k);
      size_t first_above = kN;
      for (size_t i = kN; i-- > k;) first_above = b[i] != 0 ? i : first_above;
      visits = visits && (first_above == kN ? !above.Any() : above.First() == first_above);
      got[3] = visits;
      c.Compare("AnyTrue/AllTrue/FirstTrue/LanesOf", got, want, 4, a, b);
      // Since a has no zero byte, b is all zero exactly when no byte was set.
      const uint8_t zero_got = AllZero(d, LoadU(d, b)), zero_want = count == 0;
      c.Compare("AllZero", &zero_got, &zero_want, 1, b, nullptr);
    }
  }

  // ---------------------------------------------------------------- bytes in place

  static void CheckBytes(Checker& c, Rng& rng) {
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN];
      Inputs<uint8_t>(r, rng, a, b);
      // Every index in some round: 0 .. 255 through the rounds' lanes.
      for (size_t i = 0; i < kN; ++i) b[i] = static_cast<uint8_t>(r * 7 + i * 13 + (b[i] & 0x80));
      const V va = LoadU(d, a), vb = LoadU(d, b);
      // Below SSSE3 on x86 the lookup is not compiled, and the remaining checks of this function
      // still run.
      if constexpr (D::kLevel >= jqx::simd::kSSSE3 || D::kLevel == jqx::simd::kNEON) {
        for (size_t i = 0; i < kN; ++i) {
          // An index with its top bit set gives 0. Otherwise its low four bits pick a byte within
          // the same 16-byte block and bits 4 to 6 are ignored: index 0x35 in byte 20 picks a[16 +
          // 5], never a byte of block 0.
          w[i] = (b[i] & 0x80) != 0 ? 0 : a[i / 16 * 16 + (b[i] & 15)];
        }
        c.Compare("TableLookupBytes", TableLookupBytes(d, va, vb), w, a, b);
      }
      // The reversal runs over the whole vector and crosses the 16-byte blocks: with kN = 32, byte
      // 0 comes from byte 31.
      for (size_t i = 0; i < kN; ++i) w[i] = a[kN - 1 - i];
      c.Compare("ReverseBytes", ReverseBytes(d, va), w, a, nullptr);
      // Flipping the lowest index bit swaps neighbours, so bytes 0 1 2 3 come out as 1 0 3 2. With
      // i ^ 3 below they come out as 3 2 1 0.
      for (size_t i = 0; i < kN; ++i) w[i] = a[i ^ 1];
      c.Compare("SwapBytes<uint16_t>", SwapBytes<uint16_t>(d, va), w, a, nullptr);
      for (size_t i = 0; i < kN; ++i) w[i] = a[i ^ 3];
      c.Compare("SwapBytes<uint32_t>", SwapBytes<uint32_t>(d, va), w, a, nullptr);
      for (size_t i = 0; i < kN; ++i) {
        // Bit 0 goes to bit 7, bit 1 to bit 6 and so on: 0x16 becomes 0x68.
        uint8_t m = 0;
        for (int bit = 0; bit < 8; ++bit)
          m = static_cast<uint8_t>(m | ((a[i] >> bit) & 1) << (7 - bit));
        w[i] = m;
      }
      c.Compare("ReverseBitsInBytes", ReverseBitsInBytes(d, va), w, a, nullptr);
    }
  }

  // Group k of the bytes of x (16 bytes in every block, as LoadDup128 gives
  // them): its kN / 8 bytes from k * kN / 8 on, each repeated eight times.
  template <int k>
  static void CheckSpread(Checker& c, const uint8_t* x16) {
    // 16 source bytes in groups of kN / 8 make 128 / kN groups: 8 for 16-byte vectors, 4 for
    // 32-byte ones. The group number is a template argument, so recursion takes the place of a
    // loop, and this test ends it.
    if constexpr (k < int{128 / kN}) {
      uint8_t w[kN];
      // With kN = 16 and k = 3 the group starts at byte 6, so the first eight result bytes are
      // x16[6] and the other eight x16[7].
      for (size_t j = 0; j < kN; ++j) w[j] = x16[k * (kN / 8) + j / 8];
      c.Compare("SpreadBytes8", SpreadBytes8<k>(d, LoadDup128(d, x16)), w, x16, nullptr);
      CheckSpread<k + 1>(c, x16);
    }
  }

  // ---------------------------------------------------------------- lanes

  template <class T, int kBits>
  static void CheckShifts(Checker& c, const uint8_t* a) {
    constexpr int width = 8 * int{sizeof(T)};
    uint8_t w[kN];
    const V va = LoadU(d, a);
    if constexpr (kFull) {
      for (size_t i = 0; i < kN / sizeof(T); ++i) {
        // A shift by the full width must clear the lane. The rule tests for it first, because in
        // C++ shifting by the width of the promoted type or more is undefined.
        Put<T>(w, i, kBits >= width ? T{0} : static_cast<T>(Get<T>(a, i) << kBits));
      }
      c.Compare("ShiftLeft", ShiftLeft<T, kBits>(d, va), w, a, nullptr);
    }
    // A descriptor outside kFull is checked for right shifts of 16-bit lanes only, and for no left
    // shifts.
    if constexpr (kFull || sizeof(T) == 2) {
      for (size_t i = 0; i < kN / sizeof(T); ++i) {
        Put<T>(w, i, kBits >= width ? T{0} : static_cast<T>(Get<T>(a, i) >> kBits));
      }
      c.Compare("ShiftRight", ShiftRight<T, kBits>(d, va), w, a, nullptr);
    }
  }

  // T is unsigned in the calls from Run, so the right shifts are logical and bring in zeros. The
  // counts passed to CheckShifts are template arguments, hence one call for each; they include 0,
  // the last count that keeps a bit, and the full width.
  template <class T>
  static void CheckLaneShifts(Checker& c, Rng& rng) {
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN];
      Inputs<T>(r, rng, a, b);
      CheckShifts<T, 0>(c, a);
      CheckShifts<T, 1>(c, a);
      CheckShifts<T, 3>(c, a);
      CheckShifts<T, 8>(c, a);
      CheckShifts<T, 8 * int{sizeof(T)} - 1>(c, a);
      CheckShifts<T, 8 * int{sizeof(T)}>(c, a);
      if constexpr (kFull) {
        // Here the count is a run-time value, and counts above the width must give 0 too rather
        // than wrap: 17 on 16-bit lanes is not a shift by 1.
        for (unsigned bits : {0u, 1u, 5u, 8u, 8u * unsigned{sizeof(T)} - 1,
                              8u * unsigned{sizeof(T)}, 8u * unsigned{sizeof(T)} + 1, 100u}) {
          for (size_t i = 0; i < kN / sizeof(T); ++i) {
            Put<T>(w, i, bits >= 8 * sizeof(T) ? T{0} : static_cast<T>(Get<T>(a, i) >> bits));
          }
          c.Compare("ShiftRightBy", ShiftRightBy<T>(d, LoadU(d, a), bits), w, a, nullptr);
        }
      }
    }
  }

  template <class T>
  static void CheckInterleave(Checker& c, Rng& rng) {
    // Interleaving stays within each 16-byte block. For 32-bit lanes, block 0 of the lower result
    // is a0 b0 a1 b1 and of the upper one a2 b2 a3 b3; in a 32-byte vector the second block of the
    // lower result is a4 b4 a5 b5.
    constexpr size_t per_block = 16 / sizeof(T);
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], lo[kN], hi[kN];
      Inputs<T>(r, rng, a, b);
      for (size_t blk = 0; blk < kN / 16; ++blk) {
        const size_t base = blk * per_block;
        for (size_t j = 0; j < per_block / 2; ++j) {
          Put<T>(lo, base + 2 * j, Get<T>(a, base + j));
          Put<T>(lo, base + 2 * j + 1, Get<T>(b, base + j));
          Put<T>(hi, base + 2 * j, Get<T>(a, base + per_block / 2 + j));
          Put<T>(hi, base + 2 * j + 1, Get<T>(b, base + per_block / 2 + j));
        }
      }
      c.Compare("InterleaveLower", InterleaveLower<T>(d, LoadU(d, a), LoadU(d, b)), lo, a, b);
      c.Compare("InterleaveUpper", InterleaveUpper<T>(d, LoadU(d, a), LoadU(d, b)), hi, a, b);
    }
  }

  // ---------------------------------------------------------------- arithmetic

  template <class T>
  static void CheckOrder(Checker& c, Rng& rng) {
    constexpr size_t lanes = kN / sizeof(T);
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN];
      Inputs<T>(r, rng, a, b);
      const V va = LoadU(d, a), vb = LoadU(d, b);
      // The comparison follows the signedness of T: a lane of 0xFF is the largest uint8_t but lies
      // below 0 as int8_t. That is why Run calls this for both kinds at each width.
      for (size_t i = 0; i < lanes; ++i)
        Put<T>(w, i, Get<T>(a, i) < Get<T>(b, i) ? Get<T>(a, i) : Get<T>(b, i));
      c.Compare("Min", Min<T>(d, va, vb), w, a, b);
      for (size_t i = 0; i < lanes; ++i)
        Put<T>(w, i, Get<T>(a, i) < Get<T>(b, i) ? Get<T>(b, i) : Get<T>(a, i));
      c.Compare("Max", Max<T>(d, va, vb), w, a, b);
      if constexpr (kFull) {
        for (size_t i = 0; i < lanes; ++i) {
          Put<T>(w, i, Get<T>(a, i) > Get<T>(b, i) ? static_cast<T>(~T{0}) : T{0});
        }
        c.Compare("Gt", Gt<T>(d, va, vb), w, a, b);
        // mask ? a : b byte by byte, the mask a > b.
        uint8_t pick[kN];
        // Reads the Gt mask still in w, so it has to come before the Le check below reuses that
        // array.
        for (size_t i = 0; i < kN; ++i) pick[i] = w[i] != 0 ? a[i] : b[i];
        c.Compare("IfThenElse", IfThenElse(d, Gt<T>(d, va, vb), va, vb), pick, a, b);
        // Le is checked for unsigned lanes of 8 and 16 bits only.
        if constexpr (!kSigned<T> && sizeof(T) <= 2) {
          for (size_t i = 0; i < lanes; ++i) {
            Put<T>(w, i, Get<T>(a, i) <= Get<T>(b, i) ? static_cast<T>(~T{0}) : T{0});
          }
          c.Compare("Le", Le<T>(d, va, vb), w, a, b);
        }
      }
    }
  }

  static void CheckArithmetic(Checker& c, Rng& rng) {
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN];
      Inputs<uint16_t>(r, rng, a, b);
      const V va = LoadU(d, a), vb = LoadU(d, b);
      constexpr size_t n16 = kN / 2;
      for (size_t i = 0; i < n16; ++i)
        Put<uint16_t>(w, i, static_cast<uint16_t>(Get<uint16_t>(a, i) + Get<uint16_t>(b, i)));
      c.Compare("Add", Add<uint16_t>(d, va, vb), w, a, b);
      for (size_t i = 0; i < n16; ++i)
        Put<uint16_t>(w, i, static_cast<uint16_t>(Get<uint16_t>(a, i) - Get<uint16_t>(b, i)));
      c.Compare("Sub", Sub<uint16_t>(d, va, vb), w, a, b);
      for (size_t i = 0; i < n16; ++i) {
        // Widened to uint32_t first, as uint16_t would be promoted to int and 65535 * 65535 does
        // not fit there. That product is 0xFFFE0001, so MulLo must give 0x0001 and MulHigh below
        // 0xFFFE.
        Put<uint16_t>(w, i,
                      static_cast<uint16_t>(uint32_t{Get<uint16_t>(a, i)} * Get<uint16_t>(b, i)));
      }
      c.Compare("MulLo", MulLo<uint16_t>(d, va, vb), w, a, b);
      for (size_t i = 0; i < n16; ++i) {
        Put<uint16_t>(
            w, i, static_cast<uint16_t>(uint32_t{Get<uint16_t>(a, i)} * Get<uint16_t>(b, i) >> 16));
      }
      c.Compare("MulHigh", MulHigh<uint16_t>(d, va, vb), w, a, b);
      if constexpr (kFull) {
        // The same input bytes are now read as 8-bit lanes. A difference below zero stops at 0: 3
        // - 5 gives 0, not 254.
        for (size_t i = 0; i < kN; ++i) w[i] = a[i] > b[i] ? static_cast<uint8_t>(a[i] - b[i]) : 0;
        c.Compare("SubSat", SubSat<uint8_t>(d, va, vb), w, a, b);
        for (size_t i = 0; i < kN / 4; ++i) {
          // The sum is formed in 64 bits because two products of -32768 * -32768 add up to 2^31,
          // one more than int32_t holds. The cast then gives 0x80000000.
          const int64_t sum = int64_t{Get<int16_t>(a, 2 * i)} * Get<int16_t>(b, 2 * i) +
                              int64_t{Get<int16_t>(a, 2 * i + 1)} * Get<int16_t>(b, 2 * i + 1);
          Put<uint32_t>(w, i, static_cast<uint32_t>(sum));  // wraps for (-32768)^2 * 2
        }
        c.Compare("MulAddPairsI16ToI32", MulAddPairsI16ToI32(d, va, vb), w, a, b);
      }
    }
  }

  // Both bounds are inclusive, and lo must not exceed hi.
  static int64_t Clamp(int64_t x, int64_t lo, int64_t hi) { return x < lo ? lo : x > hi ? hi : x; }

  static void CheckNarrowing(Checker& c, Rng& rng) {
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], w[kN];
      // 32-bit lanes for the 32-bit packs, 16-bit ones for the others.
      Inputs<int32_t>(r, rng, a, b);
      if constexpr (kFull) {
        // This pack works block by block: four lanes of a, then four of b, in each 16 bytes. A
        // 32-byte result is a0..a3 b0..b3 a4..a7 b4..b7. A lane of 70000 becomes 32767.
        for (size_t blk = 0; blk < kN / 16; ++blk) {
          for (size_t j = 0; j < 4; ++j) {
            Put<int16_t>(w, blk * 8 + j,
                         static_cast<int16_t>(Clamp(Get<int32_t>(a, blk * 4 + j), -32768, 32767)));
            Put<int16_t>(w, blk * 8 + 4 + j,
                         static_cast<int16_t>(Clamp(Get<int32_t>(b, blk * 4 + j), -32768, 32767)));
          }
        }
        c.Compare("PackSatI32ToI16", PackSatI32ToI16(d, LoadU(d, a), LoadU(d, b)), w, a, b);
        // Lanes from INT32_MIN + 32768 on, as the SSE2 form needs.
        for (size_t i = 0; i < kN / 4; ++i) {
          // Raised in place, so a mismatch records the inputs really used. The expected result
          // stays the same, as the raised value is still negative and clamps to 0. It must follow
          // the signed pack, which is checked on the full range.
          if (Get<int32_t>(a, i) < INT32_MIN + 32768) Put<int32_t>(a, i, INT32_MIN + 32768);
          if (Get<int32_t>(b, i) < INT32_MIN + 32768) Put<int32_t>(b, i, INT32_MIN + 32768);
        }
        for (size_t i = 0; i < kN / 4; ++i) {
          // Unlike the signed pack, this one keeps vector order: all lanes of a fill the lower
          // half and all lanes of b the upper half, whatever the number of blocks.
          Put<uint16_t>(w, i, static_cast<uint16_t>(Clamp(Get<int32_t>(a, i), 0, 65535)));
          Put<uint16_t>(w, kN / 4 + i, static_cast<uint16_t>(Clamp(Get<int32_t>(b, i), 0, 65535)));
        }
        c.Compare("PackSatI32ToU16", PackSatI32ToU16(d, LoadU(d, a), LoadU(d, b)), w, a, b);
      }
      // Fresh inputs put the edge values into 16-bit lanes and replace the vectors raised above.
      Inputs<int16_t>(r, rng, a, b);
      if constexpr (kFull) {
        for (size_t blk = 0; blk < kN / 16; ++blk) {
          for (size_t j = 0; j < 8; ++j) {
            // Signed lanes go to unsigned bytes, so -5 becomes 0 and 300 becomes 255. The order is
            // again by block, eight bytes from a and eight from b.
            w[blk * 16 + j] = static_cast<uint8_t>(Clamp(Get<int16_t>(a, blk * 8 + j), 0, 255));
            w[blk * 16 + 8 + j] = static_cast<uint8_t>(Clamp(Get<int16_t>(b, blk * 8 + j), 0, 255));
          }
        }
        c.Compare("PackSatI16ToU8", PackSatI16ToU8(d, LoadU(d, a), LoadU(d, b)), w, a, b);
      }
      // The same clamping, but a fills the whole lower half. With kN = 16 the two orders agree;
      // with kN = 32 lane 8 of a lands in byte 8 here and in byte 16 in the blockwise pack.
      for (size_t i = 0; i < kN / 2; ++i) {
        w[i] = static_cast<uint8_t>(Clamp(Get<int16_t>(a, i), 0, 255));
        w[kN / 2 + i] = static_cast<uint8_t>(Clamp(Get<int16_t>(b, i), 0, 255));
      }
      c.Compare("NarrowSatI16ToU8", NarrowSatI16ToU8(d, LoadU(d, a), LoadU(d, b)), w, a, b);
      // Only the first kN / 2 bytes at a are used, each widened with zeros: 0xFF becomes 0x00FF.
      for (size_t i = 0; i < kN / 2; ++i) Put<uint16_t>(w, i, a[i]);
      c.Compare("LoadPromoteU8ToU16", LoadPromoteU8ToU16(d, a), w, a, nullptr);
    }
  }

  // Double lanes reach memory only through the conversions: each operation
  // is checked through PromoteLowerI32ToF64 and TruncF64ToI32, whose results
  // are 128 bits wide (kN / 8 lanes, the others 0).
  template <class F>
  static void Store128(uint8_t* out, F v) {
    // The converted result fills a whole vector of D when kN is 16; otherwise it is stored through
    // the half-width descriptor. The buffer needs room for 16 bytes either way.
    if constexpr (sizeof(TruncF64ToI32(d, v)) == kN) {
      StoreU(d, out, TruncF64ToI32(d, v));
    } else {
      StoreU(typename D::Half{}, out, TruncF64ToI32(d, v));
    }
  }
  // Descriptors differ in whether the conversion takes a full vector or a half one. The requires
  // test finds out which call compiles, and only that branch is instantiated.
  static auto Promote(const uint8_t* p) {
    if constexpr (requires(D e) { PromoteLowerI32ToF64(e, LoadU(e, p)); }) {
      return PromoteLowerI32ToF64(d, LoadU(d, p));
    } else {
      return PromoteLowerI32ToF64(d, LoadU(typename D::Half{}, p));
    }
  }

  static void CheckDoubles(Checker& c, Rng& rng) {
    constexpr size_t lanes = kN / 8;
    for (int r = 0; r < kRounds; ++r) {
      uint8_t a[kN], b[kN], got[kN] = {}, w[16] = {};
      Inputs<int32_t>(r, rng, a, b);
      const auto pa = Promote(a), pb = Promote(b);
      // A double holds any int32_t exactly, so going there and back must return the input, the
      // extremes included.
      Store128(got, pa);
      for (size_t i = 0; i < lanes; ++i) Put<int32_t>(w, i, Get<int32_t>(a, i));
      c.Compare("PromoteLowerI32ToF64/TruncF64ToI32", got, w, 16, a, nullptr);
      Store128(got, Mul<double>(d, pa, Set1<double>(d, 0.5)));
      for (size_t i = 0; i < lanes; ++i) {
        // Odd inputs leave a fraction of one half, which must be cut towards zero as the C++ cast
        // does: -3 gives -1.5 and then -1.
        Put<int32_t>(w, i, static_cast<int32_t>(static_cast<double>(Get<int32_t>(a, i)) * 0.5));
      }
      c.Compare("Mul<double>", got, w, 16, a, nullptr);
      Store128(got, Min<double>(d, pa, pb));
      for (size_t i = 0; i < lanes; ++i) {
        // The minimum can be taken on the integers, since the exact conversion keeps their order.
        Put<int32_t>(
            w, i,
            Get<int32_t>(a, i) < Get<int32_t>(b, i) ? Get<int32_t>(a, i) : Get<int32_t>(b, i));
      }
      c.Compare("Min<double>", got, w, 16, a, b);
    }
    uint8_t got[kN] = {}, w[16] = {};
    // This value tells truncation from other roundings: cutting gives -2, while rounding down or
    // to nearest gives -3. Lanes past kN / 8 are expected to be 0.
    Store128(got, Set1<double>(d, -2.75));
    for (size_t i = 0; i < lanes; ++i) Put<int32_t>(w, i, -2);
    c.Compare("Set1<double>", got, w, 16, nullptr, nullptr);
  }

  // Runs the checks in a fixed order on one generator with a fixed seed, so a mismatch comes back
  // on the next run with the same inputs. Adding or moving a check that draws numbers changes the
  // random inputs of those after it.
  static void Run(descriptor_ops::Outcome* outcome) {
    Checker c{outcome};
    Rng rng{0x9E3779B97F4A7C15ull};
    CheckMemory(c, rng);
    CheckSet1<uint8_t>(c);
    CheckSet1<uint16_t>(c);
    CheckLogic(c, rng);
    CheckEq<uint8_t>(c, rng);
    CheckMaskQueries(c, rng);
    CheckBytes(c, rng);
    CheckLaneShifts<uint16_t>(c, rng);
    CheckOrder<uint8_t>(c, rng);
    CheckOrder<int8_t>(c, rng);
    CheckOrder<uint16_t>(c, rng);
    CheckOrder<int16_t>(c, rng);
    CheckOrder<uint32_t>(c, rng);
    CheckOrder<int32_t>(c, rng);
    CheckOrder<uint64_t>(c, rng);
    CheckOrder<int64_t>(c, rng);
    CheckArithmetic(c, rng);
    CheckNarrowing(c, rng);
    // Discarded at compile time for wider vectors, so the operations used only in here need not
    // exist for them.
    if constexpr (kFull) {
      CheckSet1<uint32_t>(c);
      CheckSet1<uint64_t>(c);
      CheckEq<uint16_t>(c, rng);
      CheckEq<uint32_t>(c, rng);
      CheckLaneShifts<uint32_t>(c, rng);
      CheckInterleave<uint8_t>(c, rng);
      CheckInterleave<uint16_t>(c, rng);
      CheckInterleave<uint32_t>(c, rng);
      CheckInterleave<uint64_t>(c, rng);
      CheckDoubles(c, rng);
      uint8_t x16[16];
      for (auto& x : x16) x = static_cast<uint8_t>(rng.Next());
      CheckSpread<0>(c, x16);
    }
  }
};

// D is the alias in force where this is included, so each including namespace gets a Check for its
// own descriptor.
inline void Check(descriptor_ops::Outcome* outcome) { Ops<D>::Run(outcome); }
