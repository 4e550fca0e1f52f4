#!/usr/bin/env python3
"""Clears the link time a PE file carries (the COFF header's and the export
directory's time stamps), for a linker that cannot be told to leave it out:
two links of the same objects then give the same bytes.
  pe_clear_time.py FILE
"""
import struct
import sys

path = sys.argv[1]
pe = bytearray(open(path, "rb").read())
head = struct.unpack_from("<I", pe, 0x3C)[0]
if pe[head : head + 4] != b"PE\0\0":
    sys.exit(f"{path}: not a PE file")
coff = head + 4
sections, optional_size = struct.unpack_from("<H", pe, coff + 2)[0], struct.unpack_from("<H", pe, coff + 16)[0]
optional = coff + 20
if struct.unpack_from("<H", pe, optional)[0] != 0x20B:
    sys.exit(f"{path}: not PE32+")
struct.pack_into("<I", pe, coff + 4, 0)
export_rva = struct.unpack_from("<I", pe, optional + 112)[0]
table = optional + optional_size
for i in range(sections):
    vsize, va, _, raw = struct.unpack_from("<IIII", pe, table + 40 * i + 8)
    if export_rva and va <= export_rva < va + vsize:
        struct.pack_into("<I", pe, raw + export_rva - va + 4, 0)
open(path, "wb").write(pe)
