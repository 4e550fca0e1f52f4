#!/usr/bin/env python3
"""Checks a shipped Mach-O library (thin or universal), slice by slice.

  check_macho.py LIBRARY --min VERSION [--with-symbols LIBRARY_WITH_SYMBOLS]

- LC_BUILD_VERSION: macOS, its minimum system is VERSION.
- No local symbols in the symbol table.
- An arm64 slice carries an ad-hoc signature whose page hashes match its bytes.
- With the same link's copy that kept its local symbols (the same sections,
  byte for byte): the unwind information. Every entry of __unwind_info starts
  and ends at a function's boundary; every exported function and every
  function that calls another has an entry with an encoding; an entry that
  hands over to __eh_frame covers one function, and its FDE begins at that
  function's first byte and ends inside it; every FDE of __eh_frame does the
  same for the function it starts at. The entries are read with llvm-objdump
  --unwind-info, the FDEs with llvm-dwarfdump --eh-frame, the calls from
  llvm-objdump's disassembly.
Prints what it read and exits non-zero on the first slice that fails.
"""
import argparse
import bisect
import hashlib
import re
import struct
import subprocess
import sys
import tempfile

LLVM = "19"
FAT_MAGIC = 0xCAFEBABE
MH_MAGIC_64 = 0xFEEDFACF
CPU = {0x01000007: "x86_64", 0x0100000C: "arm64"}
LC_SEGMENT_64, LC_SYMTAB, LC_CODE_SIGNATURE, LC_BUILD_VERSION = 0x19, 0x2, 0x1D, 0x32
N_STAB, N_PEXT, N_TYPE, N_EXT, N_SECT = 0xE0, 0x10, 0x0E, 0x01, 0x0E
# The mode bits of a compact encoding that hand over to __eh_frame.
DWARF_MODE = {"x86_64": 0x04000000, "arm64": 0x03000000}
ARM64_FRAMELESS = 0x02000000


class Failure(Exception):
    pass


def slices(data):
    magic = struct.unpack_from(">I", data)[0]
    if magic == FAT_MAGIC:
        (n,) = struct.unpack_from(">I", data, 4)
        for i in range(n):
            cpu, _, off, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * i)
            yield CPU.get(cpu & 0xFFFFFFFF, hex(cpu)), data[off : off + size]
    elif struct.unpack_from("<I", data)[0] == MH_MAGIC_64:
        cpu = struct.unpack_from("<I", data, 4)[0]
        yield CPU.get(cpu, hex(cpu)), data
    else:
        raise Failure("not a 64-bit Mach-O library")


def version(v):
    return f"{v >> 16}.{(v >> 8) & 0xFF}.{v & 0xFF}" if v & 0xFF else f"{v >> 16}.{(v >> 8) & 0xFF}"


def parse(m):
    ncmds = struct.unpack_from("<I", m, 16)[0]
    off = 32
    info = {"sections": {}, "section_list": []}
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", m, off)
        if cmd == LC_SEGMENT_64:
            nsects = struct.unpack_from("<I", m, off + 64)[0]
            for k in range(nsects):
                s = off + 72 + 80 * k
                sect = m[s : s + 16].rstrip(b"\0").decode()
                seg = m[s + 16 : s + 32].rstrip(b"\0").decode()
                addr, sz, fileoff = struct.unpack_from("<QQI", m, s + 32)
                info["sections"][(seg, sect)] = (addr, sz, fileoff)
                info["section_list"].append((seg, sect))
        elif cmd == LC_SYMTAB:
            info["symtab"] = struct.unpack_from("<IIII", m, off + 8)
        elif cmd == LC_CODE_SIGNATURE:
            info["signature"] = struct.unpack_from("<II", m, off + 8)
        elif cmd == LC_BUILD_VERSION:
            info["build"] = struct.unpack_from("<III", m, off + 8)
        off += size
    return info


def symbols(m, info):
    symoff, nsyms, stroff, _ = info["symtab"]
    out = []
    for i in range(nsyms):
        strx, ntype, nsect, _, value = struct.unpack_from("<IBBhQ", m, symoff + 16 * i)
        end = m.index(b"\0", stroff + strx)
        out.append((m[stroff + strx : end].decode(), ntype, nsect, value))
    return out


def section_bytes(m, info, key):
    addr, size, fileoff = info["sections"][key]
    return m[fileoff : fileoff + size] if fileoff else b""


def check_signature(m, info):
    if "signature" not in info:
        raise Failure("no code signature")
    dataoff, datasize = info["signature"]
    blob = m[dataoff : dataoff + datasize]
    magic, _, count = struct.unpack_from(">III", blob)
    if magic != 0xFADE0CC0:
        raise Failure(f"signature superblob magic {magic:#x}")
    for i in range(count):
        typ, boff = struct.unpack_from(">II", blob, 12 + 8 * i)
        if typ != 0:
            continue
        cd = blob[boff:]
        (cmagic, _, _, flags, hash_off, ident_off, _, n_code, code_limit, hash_size, hash_type, _,
         page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", cd)
        if cmagic != 0xFADE0C02:
            raise Failure(f"code directory magic {cmagic:#x}")
        if not flags & 0x2:
            raise Failure("the signature is not ad-hoc")
        if hash_type != 2 or hash_size != 32:
            raise Failure(f"hash type {hash_type}, size {hash_size}: not SHA-256")
        if code_limit != dataoff:
            raise Failure(f"the signature covers {code_limit} bytes, not the {dataoff} before it")
        page = 1 << page_shift
        if n_code != (code_limit + page - 1) // page:
            raise Failure(f"{n_code} page hashes for {code_limit} bytes")
        for p in range(n_code):
            want = cd[hash_off + 32 * p : hash_off + 32 * p + 32]
            got = hashlib.sha256(m[p * page : min((p + 1) * page, code_limit)]).digest()
            if want != got:
                raise Failure(f"page {p} of the signature does not match the bytes")
        ident = cd[ident_off : cd.index(b"\0", ident_off)].decode()
        return f"ad-hoc, {n_code} pages of {page} bytes match, identifier {ident}"
    raise Failure("no code directory in the signature")


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def check_unwind(arch, plain, info, path):
    syms = symbols(plain, info)
    keys = info["section_list"]
    text_index = keys.index(("__TEXT", "__text")) + 1
    text_addr, text_size, _ = info["sections"][("__TEXT", "__text")]
    text_end = text_addr + text_size
    names = {}
    exported = set()
    for name, ntype, nsect, value in syms:
        if ntype & N_STAB or (ntype & N_TYPE) != N_SECT or nsect != text_index:
            continue
        names.setdefault(value, name)
        if ntype & N_EXT and not ntype & N_PEXT:
            exported.add(value)
    starts = sorted(names)
    if not starts or starts[0] != text_addr:
        raise Failure("__text does not begin with a function's symbol")
    ends = {s: e for s, e in zip(starts, starts[1:] + [text_end])}

    def function_at(addr):
        i = bisect.bisect_right(starts, addr) - 1
        return starts[i] if i >= 0 and addr < text_end else None

    # Functions that call another.
    callers = set()
    call = re.compile(r"^\s*([0-9a-f]+):\s+(callq?|bl|blr)\s")
    for line in run(f"llvm-objdump-{LLVM}", "-d", "--no-show-raw-insn", f"--arch={arch}",
                    path).splitlines():
        mo = call.match(line)
        if mo:
            f = function_at(int(mo.group(1), 16))
            if f is not None:
                callers.add(f)

    # __unwind_info's entries, in order, and the end of the last.
    dump = run(f"llvm-objdump-{LLVM}", "--macho", "--unwind-info", f"--arch={arch}", path)
    second = dump[dump.index("Second level indices:"):]
    entries = [(int(a, 16), int(e, 16)) for a, e in re.findall(
        r"function offset=(0x[0-9a-f]+), encoding(?:\[\d+\])?=(0x[0-9a-f]+)", second)]
    tops = re.findall(r"function offset=(0x[0-9a-f]+), 2nd level page offset=(0x[0-9a-f]+)", dump)
    sentinel = int(tops[-1][0], 16)
    entries.sort()
    ranges = [(a, b, e) for (a, e), (b, _) in zip(entries, entries[1:] + [(sentinel, 0)])]

    # __eh_frame's FDEs by their offset in the section.
    fdes = {int(o, 16): (int(b, 16), int(e, 16)) for o, b, e in re.findall(
        r"^([0-9a-f]+) [0-9a-f]+ [0-9a-f]+ FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\.\.\.([0-9a-f]+)",
        run(f"llvm-dwarfdump-{LLVM}", "--eh-frame", f"--arch={arch}", path), re.M)}

    def fde_fits(begin, end):
        if begin not in ends:
            raise Failure(f"an FDE begins at {begin:#x}, inside {names[function_at(begin)]}"
                          if function_at(begin) is not None else f"an FDE begins at {begin:#x}, in no function")
        if not begin < end <= ends[begin]:
            raise Failure(f"the FDE of {names[begin]} ends at {end:#x}, outside it "
                          f"({begin:#x}..{ends[begin]:#x})")

    for begin, end in fdes.values():
        fde_fits(begin, end)
    covered = {}
    dwarf = 0
    for a, b, enc in ranges:
        for edge in (a, b):
            # The last entry ends where the last function's code does, before
            # the section's padding.
            if edge == sentinel and function_at(sentinel - 1) == starts[-1]:
                continue
            if edge not in ends:
                f = function_at(edge)
                raise Failure(f"an unwind entry's range {a:#x}..{b:#x} cuts {names[f]}"
                              if f is not None else f"an unwind entry's edge {edge:#x} is in no function")
        mode = enc & 0x0F000000
        if mode == DWARF_MODE[arch]:
            dwarf += 1
            if a not in ends or not (b == ends[a] or b == sentinel and b <= ends[a]):
                raise Failure(f"an __eh_frame entry at {a:#x}..{b:#x} covers more than {names[a]}")
            fde = fdes.get(enc & 0x00FFFFFF)
            if fde is None:
                raise Failure(f"{names[a]}: no FDE at offset {enc & 0xFFFFFF:#x} of __eh_frame")
            if fde[0] != a:
                raise Failure(f"{names[a]}'s entry names the FDE of {fde[0]:#x}")
        for f in starts[bisect.bisect_left(starts, a):bisect.bisect_left(starts, b)]:
            covered[f] = enc
    # The compiler's helper that ends the program when an exception leaves a
    # function that may not throw: nothing unwinds through it, and clang
    # gives it no unwind information on any target.
    needed = {f for f in exported | callers if names[f] != "___clang_call_terminate"}
    for f in sorted(needed):
        enc = covered.get(f, 0)
        if enc == 0:
            raise Failure(f"{names[f]} ({'exported' if f in exported else 'calls others'}) "
                          f"has no unwind entry")
        if arch == "arm64" and f in callers and (enc & 0x0F000000) == ARM64_FRAMELESS:
            raise Failure(f"{names[f]} calls others but its entry says it keeps no frame")
    return (f"{len(starts)} functions, {len(ranges)} entries ({dwarf} through __eh_frame, "
            f"{len(fdes)} FDEs), all {len(needed)} exported or calling functions covered "
            f"({', '.join(names[f] for f in sorted(exported))} exported)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("library")
    ap.add_argument("--min", required=True)
    ap.add_argument("--with-symbols")
    args = ap.parse_args()
    data = open(args.library, "rb").read()
    plain = dict(slices(open(args.with_symbols, "rb").read())) if args.with_symbols else {}
    print(args.library)
    try:
        for arch, m in slices(data):
            info = parse(m)
            print(f"  {arch}:")
            platform, minos, sdk = info.get("build", (0, 0, 0))
            print(f"    LC_BUILD_VERSION: platform {platform} (1 is macOS), minos {version(minos)}, "
                  f"sdk {version(sdk)}")
            if platform != 1 or version(minos) != args.min:
                raise Failure(f"not macOS {args.min}")
            local = [s for s in symbols(m, info)
                     if not s[1] & N_STAB and not s[1] & N_EXT and (s[1] & N_TYPE) == N_SECT]
            print(f"    local symbols: {len(local)}")
            if local:
                raise Failure(f"local symbols left: {', '.join(s[0] for s in local[:5])}")
            if arch == "arm64":
                print(f"    signature: {check_signature(m, info)}")
            else:
                print(f"    signature: {'present' if 'signature' in info else 'none (not needed on x86-64)'}")
            if arch in plain:
                p = plain[arch]
                pinfo = parse(p)
                for key in pinfo["section_list"]:
                    if key[0] == "__TEXT" and (pinfo["sections"][key][:2] != info["sections"][key][:2]
                                               or section_bytes(p, pinfo, key) != section_bytes(m, info, key)):
                        raise Failure(f"{key[1]} differs from the copy with symbols")
                with tempfile.NamedTemporaryFile(suffix=".dylib") as t:
                    t.write(p)
                    t.flush()
                    print(f"    unwind: {check_unwind(arch, p, pinfo, t.name)}")
    except Failure as e:
        print(f"{args.library}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
