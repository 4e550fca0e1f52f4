#!/usr/bin/env python3
"""The benchmark table at each processor level, the targets checked, and a
chart of it.

  bench/levels.py [--build build/bench] [--levels sse2,avx2,avx512] [--cpu 13 | 12,13,14]
                  [--rounds 3] [--repetitions 5] [--filter REGEX]
                  [--out DIR] [--from DIR/levels.json[,DIR2/levels.json...]]

Runs build/bench/jqx_bench_<level> for each level in turn, round after round
(so that a slow spell of the machine spreads over every level), each run
pinned (--cpu: one core for the levels in turn, or one per level for all
levels at once, each on its own core; the Threads rows run only when --filter names them,
and need eight cores) with its repetitions interleaved. Each executable starts
itself at its level: the plugin's kernels through JQX_CPU_LEVEL, glibc's
string functions through its tunables, the plain loops built for the level.
Of every row the fastest plugin and the fastest anchor time over all rounds
and repetitions stand; the ratio is anchor time / plugin time (above 1: the
plugin is faster).

Prints, per level, each target with its figure, then what the services leave:
the "Bound." rows (the method's host calls before its own anchor, against
that anchor alone: the most any method making those calls can reach) and
the one-block floor whose two answers are used, in units of memcpy(64 B),
each beside the method's own figure and its target. Writes to DIR (default
build/bench/levels): levels.json (the times), levels.md (the targets, then
the bounds), speed.md (the ratios of a few rows per size and level) and
levels.svg (ratio to the anchor per target and level, each bar's target as a
tick). --from redraws from a saved levels.json without running anything;
given several (comma-separated), it takes the fastest of each row over all
of them, as over the rounds of one run, and writes the merged levels.json.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys

LEVELS = ["sse2", "avx2", "avx512"]
SIZES = {"64": "64 B", "4096": "4 KiB", "65536": "64 KiB", "262144": "256 KiB", "16777216": "16 MiB",
         "67108864": "64 MiB"}

# The rows the targets name, by benchmark name without "/plugin"; the bound
# is on the ratio to the row's anchor ("ratio"), on the call's time in units of
# a memcpy of the same 64 bytes ("memcpy"), on the time over the bitwise
# family's services-only floor ("floor"), or on the scaling from 1 to 8
# threads over its anchor's ("threads").
GLIBC_4K = ["FindByteJQX", "FindNotByteJQX", "BytesZeroJQX", "BytesEqualJQX", "CopyBytesJQX",
            "CopyBytesJQX.within", "CopyBytesFromMacPtrJQX", "CopyBytesToMacPtrJQX",
            "FillBytesJQX"]
MINMAX = [f"{m}JQX/{t}" for m in ("Min", "Max") for t in
          ("u8", "s8", "u16", "s16", "u32", "s32", "u64", "s64")]
BITWISE = ["BitwiseXOrJQX", "BitwiseAndJQX", "BitwiseOrJQX", "AndBitsJQX"]
LOOP_4K = (["InvertBytesJQX", "SwapBytes16JQX", "SwapBytes32JQX", "SwapBytesJQX",
            "EndianU16_BtoNJQX", "EndianU32_BtoNJQX"] + BITWISE + MINMAX +
           ["CopyUShortToByteJQX/16", "CopyUShortToByteJQX/256", "CopyUShortToByteJQX/257",
            "CopyByteToUShortJQX/257", "MultiplyUInt16JQX/1.5", "MultiplyUInt8JQX/1.5"])
ONE_BLOCK_64 = ["FindByteJQX", "FindNotByteJQX", "BytesZeroJQX", "FillBytesJQX",
                "InvertBytesJQX", "SwapBytes16JQX", "SwapBytesJQX", "EndianU32_BtoNJQX"]


def targets():
    """(group, row, size, kind, bound) for every target."""
    out = []
    for r in GLIBC_4K:
        out.append(("4 KiB, glibc", r, "4096", "ratio", 0.95))
    for r in ["CopyBytesJQX", "CopyBytesJQX.within", "CopyBytesFromMacPtrJQX",
              "CopyBytesToMacPtrJQX", "FillBytesJQX"]:
        out.append(("4 KiB, near the core's limit", r, "4096", "ratio", 1.5))
    # Never slower than glibc at the other sizes (within the 0.95 of the 4 KiB
    # targets; 64 B is the call's fixed cost, below).
    for n in ("65536", "262144", "16777216"):
        for r in ["CopyBytesJQX", "FillBytesJQX"]:
            out.append(("copies and fill, never slower than glibc", r, n, "ratio", 0.95))
    for r in LOOP_4K:
        out.append(("4 KiB, plain loop", r, "4096", "ratio", 1.0))
    for r in ONE_BLOCK_64:
        out.append(("64 B, one block", r, "64", "memcpy", 2.5))
    for r in MINMAX:
        out.append(("64 B, Min and Max", r, "64", "memcpy", 2.5))
    for r in ["BytesEqualJQX", "CopyBytesJQX"]:
        out.append(("64 B, two blocks", r, "64", "memcpy", 3.8))
    for r in BITWISE[:3]:
        out.append(("64 B, bitwise over its floor", r, "64", "floor", 1.1))
    out.append(("64 B, periodic search", "FindBytesJQX.periodic16", "64", "ratio", 0.9))
    out.append(("64 MiB", "CopyBytesJQX", "67108864", "ratio", 1.3))
    out.append(("64 MiB", "FillBytesJQX", "67108864", "ratio", 1.0))
    for p in ("16", "64", "256"):
        for n in ("4096", "262144", "16777216"):
            out.append(("periodic search", f"FindBytesJQX.periodic{p}", n, "ratio", 0.9))
    for n in ("4096", "262144", "16777216"):
        out.append(("periodic search", "FindBytesJQX.aaab64", n, "ratio", 10.0))
    for r in ("Threads.MinJQX", "Threads.FindByteJQX"):
        out.append(("threads, 1 to 8", r, "8", "threads", 0.9))
    return out


ROW = re.compile(r"^(\S+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)$")
SCALING = re.compile(r"^(Threads\.\S+)\s+(\d+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)$")


def start_level(build, level, cpu, repetitions, bench_filter, min_time):
    cmd = ["taskset", "-c", str(cpu), os.path.join(build, f"jqx_bench_{level}"),
           f"--benchmark_repetitions={repetitions}",
           "--benchmark_enable_random_interleaving=true"]
    # The thread rows need cores of their own: only when asked for.
    cmd.append(f"--benchmark_filter={bench_filter or '-Threads[.]'}")
    if min_time:
        cmd.append(f"--benchmark_min_time={min_time}")
    return subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)


def finish_level(proc):
    out, _ = proc.communicate()
    if proc.returncode != 0:
        raise SystemExit(f"{proc.args[3]} ended with {proc.returncode}")
    rows, scaling = {}, {}
    table = False
    for line in out.splitlines():
        if line.startswith("kernel/size"):
            table = True
            continue
        m = SCALING.match(line)
        if m:
            scaling[f"{m.group(1)}/{m.group(2)}"] = float(m.group(5))
            continue
        m = ROW.match(line) if table else None
        if m:
            rows[m.group(1)] = (float(m.group(2)), float(m.group(3)))
    return rows, scaling


def merge(into, rows, scaling):
    for k, (p, a) in rows.items():
        if k in into["rows"]:
            op, oa = into["rows"][k]
            into["rows"][k] = (min(op, p), min(oa, a))
        else:
            into["rows"][k] = (p, a)
    for k, s in scaling.items():
        into["scaling"][k] = max(into["scaling"].get(k, 0.0), s)


def memcpy64(level):
    """The fastest memcpy of 64 bytes: the anchor of every Floor row."""
    times = [a for k, (_, a) in level["rows"].items() if k.startswith("Floor.")]
    return min(times) if times else None


def evaluate(level, t):
    """(figure, ratio to the anchor, the ratio at which the target is met, met)
    of one target at one level, or None when its rows were not run."""
    group, row, size, kind, bound = t
    if kind == "threads":
        s = level["scaling"].get(f"{row}/{size}")
        return None if s is None else (s, s, bound, s >= bound)
    times = level["rows"].get(f"{row}/{size}")
    if times is None:
        return None
    plugin, anchor = times
    ratio = anchor / plugin
    if kind == "ratio":
        return ratio, ratio, bound, ratio >= bound
    if kind == "memcpy":
        m = memcpy64(level)
        if m is None:
            return None
        return plugin / m, ratio, anchor / (bound * m), plugin <= bound * m
    floor = level["rows"].get("Floor.BitwiseXOrJQX/64")
    if floor is None:
        return None
    return plugin / floor[0], ratio, anchor / (bound * floor[0]), plugin <= bound * floor[0]


def describe(t):
    group, row, size, kind, bound = t
    where = "8 threads" if kind == "threads" else SIZES.get(size, size)
    need = {"ratio": f">= {bound:g}", "memcpy": f"<= {bound:g}x memcpy(64 B)",
            "floor": f"<= {bound:g}x floor", "threads": f">= {bound:g} of its anchor's scaling"}
    return f"`{row}` {where}", need[kind]


def table(data, levels):
    lines = ["| target | bound | " + " | ".join(levels) + " |",
             "|---|---|" + "---|" * len(levels)]
    met = {l: [0, 0] for l in levels}
    for t in targets():
        cells = []
        for l in levels:
            e = evaluate(data[l], t) if l in data else None
            if e is None:
                cells.append("")
                continue
            met[l][1] += 1
            met[l][0] += e[3]
            cells.append(f"{e[0]:.2f}" + ("" if e[3] else " (not met)"))
        if any(cells):
            what, need = describe(t)
            lines.append(f"| {what} | {need} | " + " | ".join(cells) + " |")
    lines.append("| **met** | | " + " | ".join(f"**{met[l][0]} of {met[l][1]}**"
                                                  for l in levels) + " |")
    return "\n".join(lines) + "\n", met


# What the services leave: (label, bound row, the method's row, size, target).
# A "ratio" target compares the ratios to the same anchor; "memcpy" the time
# in units of memcpy(64 B).
BOUNDS = [
    ("`FindByteJQX`: its calls, then glibc's memchr", "Bound.FindByteJQX", "FindByteJQX",
     "4096", "ratio", 0.95),
    ("`MinJQX` (UInt8): its calls, then the plain loop", "Bound.MinJQX/u8", "MinJQX/u8", "4096",
     "ratio", 1.0),
    ("`BitwiseXOrJQX`: its calls, then the plain loop", "Bound.BitwiseXOrJQX", "BitwiseXOrJQX",
     "4096", "ratio", 1.0),
    ("`EndianU32_BtoNJQX`: its calls, then the plain loop", "Bound.EndianU32_BtoNJQX",
     "EndianU32_BtoNJQX", "4096", "ratio", 1.0),
    ("`BytesEqualJQX`: its calls, then glibc's memcmp", "Bound.BytesEqualJQX", "BytesEqualJQX",
     "4096", "ratio", 0.95),
    ("`CopyByteToUShortJQX` (257): its calls, then the plain loop",
     "Bound.CopyByteToUShortJQX/257", "CopyByteToUShortJQX/257", "4096", "ratio", 1.0),
    ("`FindByteJQX`: its two calls, both answers used", "Floor.FindByteJQX", "FindByteJQX", "64",
     "memcpy", 2.5),
    ("`MinJQX` (UInt8): its calls, then the plain loop", "Bound.MinJQX/u8", "MinJQX/u8", "64",
     "memcpy", 2.5),
]


def bound_ratio(level, row, size):
    """Where the row's bar would end at its bound: the bound's own ratio for
    a ratio target, the row's anchor over the floor's time for a memcpy one;
    None without a bound for the row."""
    for _, bound, r, n, kind, _ in BOUNDS:
        if r != row or n != size:
            continue
        b, t = level["rows"].get(f"{bound}/{n}"), level["rows"].get(f"{row}/{n}")
        if b is None or t is None:
            return None
        return b[1] / b[0] if kind == "ratio" else t[1] / b[0]
    return None


def bounds_table(data, levels):
    """Per level, the bound (the stand-in with the method's host calls) and
    the method's own figure, in the target's terms."""
    lines = ["| stand-in | size | target | " + " | ".join(f"{l}: bound, method" for l in levels)
             + " |", "|---|---|---|" + "---|" * len(levels)]
    for label, bound, row, size, kind, target in BOUNDS:
        cells = []
        for l in levels:
            rows = data.get(l, {}).get("rows", {})
            b, r = rows.get(f"{bound}/{size}"), rows.get(f"{row}/{size}")
            m = memcpy64(data[l]) if l in data else None
            if b is None or r is None or (kind == "memcpy" and m is None):
                cells.append("")
            elif kind == "ratio":
                cells.append(f"{b[1] / b[0]:.2f}, {r[1] / r[0]:.2f}")
            else:
                cells.append(f"{b[0] / m:.2f}, {r[0] / m:.2f}")
        if any(cells):
            need = f">= {target:g}" if kind == "ratio" else f"<= {target:g}x memcpy(64 B)"
            lines.append(f"| {label} | {SIZES[size]} | {need} | " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n" if len(lines) > 2 else ""


# The speed table's rows: (label, anchor, row).
SPEED_ROWS = [
    ("`FindByteJQX`", "memchr", "FindByteJQX"),
    ("`FindNotByteJQX`", "memchr", "FindNotByteJQX"),
    ("`BytesZeroJQX`", "memchr", "BytesZeroJQX"),
    ("`BytesEqualJQX`", "memcmp", "BytesEqualJQX"),
    ("`CopyBytesJQX`", "memmove", "CopyBytesJQX"),
    ("`CopyBytesToMacPtrJQX`", "memmove", "CopyBytesToMacPtrJQX"),
    ("`FillBytesJQX`", "memset", "FillBytesJQX"),
    ("`InvertBytesJQX`", "loop", "InvertBytesJQX"),
    ("`SwapBytes16JQX`", "loop", "SwapBytes16JQX"),
    ("`SwapBytesJQX`", "loop", "SwapBytesJQX"),
    ("`EndianU32_BtoNJQX`", "loop", "EndianU32_BtoNJQX"),
    ("`MirrorBitsInBytesJQX`", "table loop", "MirrorBitsInBytesJQX"),
    ("`BitwiseXOrJQX` (Dest passed)", "loop", "BitwiseXOrJQX"),
    ("`MinJQX` (UInt8)", "loop", "MinJQX/u8"),
    ("`MinJQX` (UInt16)", "loop", "MinJQX/u16"),
    ("`MaxJQX` (Int64)", "loop", "MaxJQX/s64"),
    ("`CopyUShortToByteJQX` (divisor 256)", "loop", "CopyUShortToByteJQX/256"),
    ("`MultiplyUInt16JQX` (1.5)", "loop", "MultiplyUInt16JQX/1.5"),
    ("`FindBytesJQX`, 16 random bytes", "memmem", "FindBytesJQX.random16"),
    ("`FindBytesJQX`, periodic, P = 16", "memmem", "FindBytesJQX.periodic16"),
    ("`FindBytesJQX`, 'a'x63 then 'b' in 'a's", "memmem", "FindBytesJQX.aaab64"),
]


def speed_table(data, levels):
    """Ratios to the anchor of the rows above at 64 B, 4 KiB, 16 MiB and (the
    copies and the fill) 64 MiB, a column per size and level."""
    sizes = ["64", "4096", "16777216", "67108864"]
    head = "| method | anchor | " + " | ".join(f"{SIZES[n]} {l}" for n in sizes for l in levels)
    lines = [head + " |", "|---|---|" + "---|" * (len(sizes) * len(levels))]
    for label, anchor, row in SPEED_ROWS:
        cells = []
        for n in sizes:
            for l in levels:
                t = data.get(l, {}).get("rows", {}).get(f"{row}/{n}")
                cells.append("" if t is None else f"{t[1] / t[0]:.2f}" if t[1] / t[0] < 10
                             else f"{t[1] / t[0]:.0f}")
        if any(cells):
            lines.append(f"| {label} | {anchor} | " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


COLOURS = {"sse2": "#d95f02", "avx2": "#1b9e77", "avx512": "#7570b3"}


def svg(data, levels):
    """One row per target, one bar per level: the ratio to the row's anchor on
    a log scale, the ratio that meets the target as a black tick on the bar,
    the bar full where the target is met and pale where not; where the row
    has a bound (bounds_table), a red tick where its services leave it."""
    rows = []
    for t in targets():
        es = [(l, evaluate(data[l], t)) for l in levels if l in data]
        es = [(l, e) for l, e in es if e is not None]
        if es:
            rows.append((t, es))
    lo, hi = 0.1, 10.0
    left, width, bar, gap, top = 330, 520, 5, 6, 60
    groups = len({t[0] for t, _ in rows})
    height = top + sum(len(es) * bar + gap for _, es in rows) + groups * 16 + 80

    def x(v):
        v = min(max(v, lo), hi)
        return left + width * (math.log10(v) - math.log10(lo)) / (math.log10(hi) - math.log10(lo))

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 120}" '
           f'height="{height}" font-family="sans-serif" font-size="10">',
           '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="10" y="18" font-size="14">Ratio to the anchor (above 1: the plugin is '
           f'faster), per target and level; tick: where the target is met</text>']
    for i, l in enumerate(levels):
        out.append(f'<rect x="{10 + i * 90}" y="28" width="12" height="10" '
                   f'fill="{COLOURS[l]}"/><text x="{26 + i * 90}" y="37">{l}</text>')
    out.append(f'<text x="{10 + len(levels) * 90}" y="37">pale: not met; red tick: the most its '
               'host calls leave; at 8 threads the bar is the scaling over its anchor\'s</text>')
    for v in (0.1, 0.2, 0.5, 1, 2, 5, 10):
        stroke = "#000" if v == 1 else "#ccc"
        out.append(f'<line x1="{x(v):.1f}" y1="{top - 8}" x2="{x(v):.1f}" y2="{height - 60}" '
                   f'stroke="{stroke}" stroke-width="0.7"/>')
        out.append(f'<text x="{x(v):.1f}" y="{height - 48}" text-anchor="middle">{v:g}</text>')
    y = top
    group = None
    for t, es in rows:
        if t[0] != group:
            group = t[0]
            y += 16
            out.append(f'<text x="10" y="{y - 4}" font-weight="bold">{group}</text>')
        what, need = describe(t)
        label = what.replace("`", "")
        out.append(f'<text x="{left - 6}" y="{y + len(es) * bar - 1}" text-anchor="end">'
                   f'{label}</text>')
        for l, (fig, ratio, need_ratio, met) in es:
            op = "1" if met else "0.3"
            out.append(f'<rect x="{x(lo):.1f}" y="{y}" width="{x(ratio) - x(lo):.1f}" '
                       f'height="{bar - 1}" fill="{COLOURS[l]}" fill-opacity="{op}"/>')
            out.append(f'<line x1="{x(need_ratio):.1f}" y1="{y - 1}" x2="{x(need_ratio):.1f}" '
                       f'y2="{y + bar}" stroke="#000" stroke-width="1.5"/>')
            b = bound_ratio(data[l], t[1], t[2]) if t[3] != "threads" else None
            if b is not None:
                out.append(f'<line x1="{x(b):.1f}" y1="{y - 1}" x2="{x(b):.1f}" '
                           f'y2="{y + bar}" stroke="#d00" stroke-width="1.5"/>')
            if ratio > hi:
                out.append(f'<text x="{x(hi) + 4:.1f}" y="{y + bar - 1}">{ratio:.0f}</text>')
            y += bar
        y += gap
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build/bench")
    ap.add_argument("--levels", default=",".join(LEVELS))
    ap.add_argument("--cpu", default="13")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--filter", default="")
    ap.add_argument("--min-time", default="")
    ap.add_argument("--out", default="")
    ap.add_argument("--from", dest="saved", default="")
    args = ap.parse_args()
    levels = args.levels.split(",")
    out = args.out or os.path.join(args.build, "levels")
    if args.saved:
        data = {}
        for path in args.saved.split(","):
            with open(path) as f:
                saved = json.load(f)
            for l, d in saved.items():
                merge(data.setdefault(l, {"rows": {}, "scaling": {}}), d["rows"], d["scaling"])
        levels = [l for l in levels if l in data]
    else:
        data = {l: {"rows": {}, "scaling": {}} for l in levels}
        # One core for all: the levels in turn. One core per level: the
        # levels at once, each on its own.
        cpus = args.cpu.split(",")
        for r in range(args.rounds):
            if len(cpus) == len(levels):
                print(f"round {r + 1} of {args.rounds}", file=sys.stderr, flush=True)
                procs = [start_level(args.build, l, c, args.repetitions, args.filter,
                                     args.min_time) for l, c in zip(levels, cpus)]
                for l, p in zip(levels, procs):
                    merge(data[l], *finish_level(p))
                continue
            for l in levels:
                print(f"round {r + 1} of {args.rounds}: {l}", file=sys.stderr, flush=True)
                merge(data[l], *finish_level(start_level(args.build, l, args.cpu,
                                                         args.repetitions, args.filter,
                                                         args.min_time)))
    os.makedirs(out, exist_ok=True)
    if not args.saved or "," in args.saved:
        with open(os.path.join(out, "levels.json"), "w") as f:
            json.dump(data, f, indent=1, sort_keys=True)
    md, met = table(data, levels)
    bounds = bounds_table(data, levels)
    if bounds:
        md += "\nWhat the services leave:\n\n" + bounds
    with open(os.path.join(out, "levels.md"), "w") as f:
        f.write(md)
    with open(os.path.join(out, "levels.svg"), "w") as f:
        f.write(svg(data, levels))
    with open(os.path.join(out, "speed.md"), "w") as f:
        f.write(speed_table(data, levels))
    sys.stdout.write(md)
    print(f"\nwritten to {out}/levels.json, levels.md, speed.md and levels.svg", file=sys.stderr)


if __name__ == "__main__":
    main()
