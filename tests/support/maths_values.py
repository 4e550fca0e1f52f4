#!/usr/bin/env python3
"""Writes tests/support/maths_values.h: correctly rounded sines, cosines,
exponentials, arctangents, square roots and logarithms, and sweep entries made
of them, computed with mpmath at 600 bits (Debian: python3-mpmath).

    python3 tests/support/maths_values.py \
      | clang-format --assume-filename=maths_values.h > tests/support/maths_values.h

Each value is the exact result rounded to nearest, ties to even, at the
precision of its type (binary32 with its subnormals, or binary64). A sweep
entry follows the table's steps, each rounded where the method rounds; its
logarithm and exponential are kept only where the exact value lies at least
MARGIN units from a rounding boundary, or where rounding them the other way
gives the same phase: every library accurate to 0.53 units (glibc's and
musl's are to 0.52) gives the same phase, and only the final sine may differ.
"""
import math
import struct
import sys

from mpmath import mp, mpf

mp.prec = 600
MARGIN = 0.03


def rounded(v, p, emin, emax):
    """v rounded to p bits (exponents emin..emax, subnormals below), and how
    far the exact value lies from the nearest rounding boundary in units of
    the last place (0.5 for a representable value)."""
    if v == 0:
        return 0.0, 0.5
    if mp.isinf(v):
        return float(v), 0.5
    e = max(int(mp.floor(mp.log(abs(v), 2))), emin)
    # mp.log near a power of two may land on the wrong side.
    while abs(v) >= mp.ldexp(1, e + 1):
        e += 1
    while e > emin and abs(v) < mp.ldexp(1, e):
        e -= 1
    q = mp.ldexp(v, p - 1 - e)
    lo = mp.floor(q)
    d = q - lo
    if d > 0.5 or (d == 0.5 and int(lo) % 2 == 1):
        n = lo + 1
    else:
        n = lo
    margin = float(abs(abs(d - 0.5)))
    r = mp.ldexp(n, e - p + 1)
    if abs(r) >= mp.ldexp(1, emax + 1):
        return math.copysign(math.inf, float(v)), margin
    return float(r), margin


def f32(v):
    if isinstance(v, float) and v == 0:
        return v, 0.5  # keeps the sign mpmath has not got
    return rounded(mpf(v), 24, -126, 127)  # v a float or an exact mpf


def f64(v):
    return rounded(mpf(v), 53, -1022, 1023)


def bits32(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def from_bits32(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def lit(x, suffix):
    if math.isnan(x):
        return "kNaN" + suffix.upper()
    if math.isinf(x):
        return ("-" if x < 0 else "") + "kInf" + suffix.upper()
    if x == 0:
        return ("-" if math.copysign(1, x) < 0 else "") + "0.0" + suffix
    h = x.hex()  # 0x1.8000000000000p-1
    mant, exp = h.split("p")
    mant = mant.rstrip("0").rstrip(".")
    return f"{mant}p{exp}{suffix}"


def lf(x):
    return lit(x, "f")


def ld(x):
    return lit(x, "")


# ---------------------------------------------------------------- functions


def sin32(x):
    if x == 0:
        return x
    return f32(mp.sin(mpf(x)))[0] if math.isfinite(x) else math.nan


def cos32(x):
    return f32(mp.cos(mpf(x)))[0] if math.isfinite(x) else math.nan


def exp32(x):
    if math.isnan(x):
        return math.nan, 0.5
    if math.isinf(x):
        return (math.inf if x > 0 else 0.0), 0.5
    return f32(mp.exp(mpf(x)))


def log64(x):
    if math.isnan(x) or x < 0:
        return math.nan, 0.5
    if x == 0:
        return -math.inf, 0.5
    if math.isinf(x):
        return math.inf, 0.5
    return f64(mp.log(mpf(x)))


def atan2_32(y, x):
    # mpmath has no signed zeros: atan2(+-0, x) is +-0 for x > 0 or x = +0
    # and +-pi for x < 0 or x = -0.
    if y == 0:
        if x > 0 or (x == 0 and math.copysign(1, x) > 0):
            return y
        return math.copysign(f32(mp.pi)[0], y)
    return f32(mp.atan2(mpf(y), mpf(x)))[0]


# An exact zero takes its sign from the same operation in double precision.
def mul32(a, b):
    v = mpf(a) * mpf(b)
    return f32(v)[0] if v != 0 else a * b


def add32(a, b):
    v = mpf(a) + mpf(b)
    return f32(v)[0] if v != 0 else a + b


def sqrt32(x):
    return f32(mp.sqrt(mpf(x)))[0] if math.isfinite(x) else x


# ---------------------------------------------------------------- inputs

FLT_MAX = from_bits32(0x7F7FFFFF)
near_pi_2 = [f32(k * mp.pi / 2)[0] for k in (1, 2, 3, 4, 5)]
angles = [
    from_bits32(1), 1e-40, -1e-40, 1e-20, from_bits32(0x39800000), 1e-3, 0.5,
    from_bits32(0x3F490FDA), 1.0, -1.0, *near_pi_2, -near_pi_2[1], 100.0, 1e5,
    # floats closest to a multiple of pi/2 at their exponent, the last the
    # closest of all floats (16367173 * 2^72)
    42781604.0, 1937022868520960.0, 8485610923247404138496.0, 16367173 * 2.0**72,
    252291757244885318225076213919719407616.0,
    1e10, 1e15, 2.0**50, f32(mpf("1.2345678") * 2**50)[0], -1e15, 1e19, 1e30, -1e30, 1e35,
    FLT_MAX, -FLT_MAX,
]
angles = [f32(a)[0] for a in angles]

exps = [0.0, -0.0, 1e-40, -1e-40, 1e-7, 1.0, -1.0, 0.5, 10.0, -10.0,
        from_bits32(0x42B17217), from_bits32(0x42B17218), 100.0, -87.3, -100.0,
        -103.9, -104.0, 59.42, -59.42]
exps = [f32(x)[0] for x in exps]

logs = [1.0, 2.0, 10.0, 0.1, 1000.0, 20000.0, 1.0 + 2.0**-52, 1.0 - 2.0**-53, 0.9999999,
        math.e, 5e-324, 2.2250738585072014e-308, 1e-300, 1e300, sys.float_info.max,
        float(2**63 - 1), 3.0 / float(2**63 - 1), 0.0, -0.0, -1.0, math.inf]

points = [(3.0, 4.0), (-1.0, 0.0), (0.0, -2.0), (1.0, 1.0), (-1.0, -1.0), (1.0, 0.5),
          (1.5, -2.5), (-3.0, 1e-30), (1e-20, 1.0), (1.0, 1e-20), (1e-40, 1e-40),
          (-1e30, 1e-30), (1.0, 1e30), (FLT_MAX, -FLT_MAX), (1e19, 3e19), (0.0, 0.0),
          (-0.0, -0.0), (1.0, -0.0), (-1e-40, 5e-41)]
points = [(f32(x)[0], f32(y)[0]) for x, y in points]

sweeps = [  # lw1, lw2, T, Z
    (1, 20000, 1.0, 7),             # phases up to 4e25
    (20, 20000, 0.25, 6),           # the exponential overflows from the fifth entry on
    (20000, 20, 100.0, 6),          # falling: exponentials of negative numbers
    (2**63 - 1, 3, 1e-3, 3),        # an exponential of 0 and a phase of 1.4e18
    (440, 880, 3.0, 5),             # small phases
]

# ---------------------------------------------------------------- the sweep


def neighbours(x, margin, step):
    """x, and the other way to round when the exact value lies within MARGIN
    units of the boundary between them."""
    if margin >= MARGIN or not math.isfinite(x) or x == 0:
        return [x]
    return [x, step(x, math.inf), step(x, -math.inf)]


def next32(x, toward):
    return from_bits32(bits32(x) + (1 if (x < toward) == (x > 0) else -1))


def sweep(lw1, lw2, per_unit, z):
    r0, rm = log64(float(lw2) / float(lw1))
    amp = f32(mpf(0.944))[0]
    out = []
    for i in range(z):
        t = float(i) / per_unit
        phases = set()
        for r in neighbours(r0, rm, math.nextafter):
            k = (float(lw1) * 6.28318530718) / r
            rt = f32(r * t)[0]
            ex0, em = exp32(rt)
            for ex in neighbours(ex0, em, next32):
                e = add32(ex, -1.0)
                p = e * k
                phases.add(f32(p)[0] if math.isfinite(p) else p)
        assert len(phases) == 1 or all(math.isnan(p) for p in phases), (lw1, lw2, i, phases)
        phase = phases.pop()
        s = sin32(phase)
        sample = mul32(s, amp) if not math.isnan(s) else math.nan
        time = f32(t * 100.53096491488)[0]
        out.append((sample, time, phase))
    return out


# ---------------------------------------------------------------- output

w = sys.stdout.write
w("""// Correctly rounded results of the mathematics functions the sweep and
// polar methods use, and sweep entries built of them. Written by
// tests/support/maths_values.py (mpmath at 600 bits); do not edit by hand.
#pragma once

#include <cstdint>
#include <limits>

namespace jqx_maths_values {

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct AngleValue {
  float angle, sine, cosine;
};
struct PointValue {
  float x, y, radius, angle;  // radius = sqrt(x*x + y*y), each step in single precision
};
struct ExpValue {
  float x, exp;
};
struct LogValue {
  double x, log;
};
struct SweepEntryValue {
  float sample, time;
};
struct SweepValue {
  int64_t lw1, lw2;
  double per_unit;
  int64_t z;
  SweepEntryValue entries[7];
};

""")

w("inline constexpr AngleValue kAngles[] = {\n")
for a in angles:
    w(f"    {{{lf(a)}, {lf(sin32(a))}, {lf(cos32(a))}}},  // {a:.9g}\n")
w(f"    {{kInfF, kNaNF, kNaNF}},\n    {{-kInfF, kNaNF, kNaNF}},\n    {{kNaNF, kNaNF, kNaNF}},\n")
w("};\n\n")

w("inline constexpr PointValue kPoints[] = {\n")
for x, y in points:
    r = sqrt32(add32(mul32(x, x), mul32(y, y)))
    w(f"    {{{lf(x)}, {lf(y)}, {lf(r)}, {lf(atan2_32(y, x))}}},  // ({x:.9g}, {y:.9g})\n")
w("};\n\n")

w("inline constexpr ExpValue kExps[] = {\n")
for x in exps:
    w(f"    {{{lf(x)}, {lf(exp32(x)[0])}}},  // {x:.9g}\n")
w(f"    {{kInfF, kInfF}},\n    {{-kInfF, 0.0f}},\n    {{kNaNF, kNaNF}},\n")
w("};\n\n")

w("inline constexpr LogValue kLogs[] = {\n")
for x in logs:
    w(f"    {{{ld(x)}, {ld(log64(x)[0])}}},  // {x:.17g}\n")
w(f"    {{kNaN, kNaN}},\n")
w("};\n\n")

w("// The sweep's entries i = 0 .. Z-1; the comment gives each entry's phase.\n")
w("inline constexpr SweepValue kSweeps[] = {\n")
for lw1, lw2, per_unit, z in sweeps:
    lw1s = "std::numeric_limits<int64_t>::max()" if lw1 == 2**63 - 1 else str(lw1)
    w(f"    {{{lw1s},\n     {lw2},\n     {per_unit!r},\n     {z},\n     {{\n")
    for sample, time, phase in sweep(lw1, lw2, per_unit, z):
        w(f"         {{{lf(sample)}, {lf(time)}}},  // {phase:.9g}\n")
    w("     }},\n")
w("};\n\n}  // namespace jqx_maths_values\n")
