#!/usr/bin/env python3
"""The README's table of platforms says what cmake/platforms.txt says: one row
per package folder, in the table's order, with its library and its minimum
system in the first three columns.
  check_platforms.py PLATFORMS README
"""
import re
import sys

table, readme = sys.argv[1:3]
want = []
for line in open(table, encoding="utf-8"):
    if line.strip() and not line.startswith("#"):
        folder, library, _, _, _, minimum = [f.strip() for f in line.split(" | ")]
        want.append((folder, library, minimum))
text = open(readme, encoding="utf-8").read()
section = re.search(r"^## Platforms\n(.*?)(?=^## )", text, re.M | re.S)
if not section:
    sys.exit(f"{readme}: no section '## Platforms'")
rows = [line for line in section.group(1).splitlines() if line.startswith("| `")]
got = []
for row in rows:
    cells = [c.strip() for c in row.strip("|").split("|")]
    got.append(tuple(c.strip("`") for c in cells[:3]))
for w, g in zip(want, got):
    print(f"{'ok  ' if w == g else 'FAIL'} {' | '.join(w)}" + ("" if w == g else f"  (README: {' | '.join(g)})"))
if got != want:
    if len(got) != len(want):
        print(f"{readme} has {len(got)} rows of platforms, {table} {len(want)}", file=sys.stderr)
    sys.exit(1)
print(f"{readme}: the {len(want)} platforms of {table}")
