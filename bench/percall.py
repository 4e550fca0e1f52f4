#!/usr/bin/env python3
"""Instructions per call of each registered method, split into the host's
services, the plugin's glue and its kernels, counted with callgrind.

  bench/percall.py [--bench build/bench/jqx_bench] [--size 64] [REGEX]

With --bench build/bench/jqx_bench_sse2 (or _avx2) it counts at that level,
the plugin's kernels and glibc's string functions lowered as that executable
lowers them. (Valgrind runs no AVX-512 instructions: no counts at avx512.)

Runs each benchmark "<Method>/plugin/<size>" once under callgrind and reads
the call graph: the plugin function the benchmark loop calls is the method;
everything below it is sorted by where it runs. Services are calls out of the
plugin into the host (the benchmark executable); kernels are the plugin's
table entries (functions in the per-level namespaces, the portable forms) and
the C library's string functions; glue is the rest of the method's own work.
Counts are exact for the code, independent of the machine's load.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

KERNEL = re.compile(r"::(sse2|ssse3|sse41|avx2|avx512|neon|portable)::|Portable|_internal::|^(__)?mem|^str")


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, out.split("\n")))


def parse(path):
    """Self costs and call edges of a callgrind file: (objects of functions,
    self cost per function, edges caller -> callee -> [calls, inclusive])."""
    names = {"ob": {}, "fn": {}, "fl": {}}
    ob_of = {}
    self_cost = defaultdict(int)
    edges = defaultdict(lambda: defaultdict(lambda: [0, 0]))
    cur_ob = cur_fn = None
    call_ob = call_fn = None
    pending_calls = None

    def name(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1), text)

    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            key, _, rest = line.partition("=")
            if key == "ob":
                cur_ob = name("ob", rest)
            elif key in ("fl", "fi", "fe"):
                name("fl", rest)
            elif key == "fn":
                cur_fn = name("fn", rest)
                ob_of.setdefault(cur_fn, cur_ob)
                call_ob = None
            elif key == "cob":
                call_ob = name("ob", rest)
            elif key in ("cfi", "cfl"):
                name("fl", rest)
            elif key == "cfn":
                call_fn = name("fn", rest)
                ob_of.setdefault(call_fn, call_ob or cur_ob)
            elif key == "calls":
                pending_calls = int(rest.split()[0])
            elif line[0].isdigit() or line[0] in "+-*":
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if pending_calls is not None:
                    e = edges[cur_fn][call_fn]
                    e[0] += pending_calls
                    e[1] += cost
                    pending_calls = None
                    call_ob = None
                else:
                    self_cost[cur_fn] += cost
    return ob_of, self_cost, edges


def split(path, plugin_ob):
    ob_of, self_cost, edges = parse(path)
    in_plugin = lambda fn: plugin_ob in (ob_of.get(fn) or "")
    # The method: the plugin function (the host loads a copy named
    # /tmp/jqx-plugin-*.so) called most often from outside the plugin.
    entry, calls, total = None, 0, 0
    for caller, callees in edges.items():
        if in_plugin(caller):
            continue
        for callee, (c, incl) in callees.items():
            if in_plugin(callee) and c > calls:
                entry, calls, total = callee, c, incl
    if entry is None:
        return None
    pretty = demangle(list(ob_of))
    is_kernel = lambda fn: KERNEL.search(pretty.get(fn, fn)) is not None
    services = kernel = 0
    seen, todo = {entry}, [entry]
    while todo:
        fn = todo.pop()
        for callee, (c, incl) in edges.get(fn, {}).items():
            if not in_plugin(callee):
                if is_kernel(callee):
                    kernel += incl
                else:
                    services += incl
            elif is_kernel(callee):
                kernel += incl
            elif callee not in seen:
                seen.add(callee)
                todo.append(callee)
    return pretty.get(entry, entry), calls, total, services, kernel


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--bench", default="build/bench/jqx_bench")
    ap.add_argument("--size", default="64")
    ap.add_argument("regex", nargs="?", default=".")
    a = ap.parse_args()
    # The level's settings, given before the start so that valgrind sees the
    # one process that runs at the level.
    env = dict(os.environ)
    for line in subprocess.run([a.bench, "--level_environment"], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        key, _, value = line.partition("=")
        if value:
            env[key] = value
        else:
            env.pop(key, None)
    listed = subprocess.run([a.bench, "--benchmark_list_tests"], capture_output=True, text=True,
                            check=True, env=env).stdout.split()
    wanted = [b for b in listed
              if b.endswith(f"/plugin/{a.size}") and re.search(a.regex, b)]
    print(f"{'benchmark':44} {'calls':>7} {'total':>7} {'services':>8} {'glue':>6} {'kernel':>7}")
    for b in wanted:
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "cg.out")
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                            a.bench, f"--benchmark_filter=^{re.escape(b)}$",
                            "--benchmark_min_time=0.01"],
                           capture_output=True, check=True, env=env)
            r = split(out, "jqx-plugin-")
        if r is None:
            print(f"{b:44} (no plugin call seen)")
            continue
        _, calls, total, services, kernel = r
        glue = total - services - kernel
        per = lambda x: f"{x / calls:.0f}"
        print(f"{b:44} {calls:7d} {per(total):>7} {per(services):>8} {per(glue):>6} "
              f"{per(kernel):>7}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
