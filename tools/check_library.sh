#!/bin/bash
# Checks a shipped library: it exports REALPluginMain and nothing else, needs
# nothing but the system's libraries, and (Linux) no glibc newer than 2.28.
# Prints the lines of the system's tools it judged by: objdump -p's export
# table and DLL names for a DLL, nm -D and readelf -d for an ELF library, the
# export trie and the load commands for a Mach-O (thin or universal) one.
#   check_library.sh LIBRARY
set -euo pipefail
lib=$1
here=$(dirname "$0")
fail() {
  echo "$lib: $*" >&2
  exit 1
}
show() {
  local what=$1 lines=$2
  echo "  $what:"
  sed 's/^/    /' <<<"$lines"
}
[[ -f $lib ]] || fail "no such file"
magic=$(head -c 4 "$lib" | od -An -tx1 | tr -d ' \n')
echo "$lib"
case $magic in
  7f454c46) # ELF
    symbols=$(nm -D --defined-only "$lib")
    dynamic=$(readelf -W -d "$lib" | grep '(NEEDED)')
    show "nm -D --defined-only" "$symbols"
    show "readelf -d (NEEDED)" "$dynamic"
    exports=$(awk 'NF == 3 && $2 != "A" {print $3}' <<<"$symbols" | sed 's/@.*//' | sort -u)
    needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
    allowed='^(libc\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libdl\.so\.2|libpthread\.so\.0|ld-linux-x86-64\.so\.2|ld-linux-aarch64\.so\.1)$'
    ;;
  4d5a*) # PE, x86-64 or arm64
    dump=$(llvm-objdump-19 -p "$lib")
    table=$(awk '/^Export Table:/ {on = 1; print; next} on && /^ / {print; next} on {on = 0}' <<<"$dump")
    dlls=$(grep -E '^ +DLL Name: ' <<<"$dump")
    head=$(grep -E '^(Magic|MajorOSystemVersion|MinorOSystemVersion|MajorSubsystemVersion|MinorSubsystemVersion|Subsystem)\b' <<<"$dump")
    machine=$(llvm-readobj-19 --file-headers "$lib" | awk '/Machine:/ {print $2; exit}')
    show "llvm-objdump -p (exports)" "$table"
    show "llvm-objdump -p (imports)" "$dlls"
    show "llvm-objdump -p (header), machine $machine" "$head"
    exports=$(awk '/^ +[0-9]+ +0x[0-9a-f]+ +[^ ]+$/ {print $3}' <<<"$table" | sort -u)
    needed=$(sed -n 's/^ *DLL Name: //p' <<<"$dlls")
    allowed='^(KERNEL32|kernel32|msvcrt|USER32|ADVAPI32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'
    ;;
  cffaedfe | cafebabe) # Mach-O 64-bit, universal: each architecture
    archs=$(llvm-lipo-19 -archs "$lib")
    trie=$(llvm-objdump-19 --macho --exports-trie --arch=all "$lib")
    loads=$(for a in $archs; do
      echo "($a)"
      llvm-otool-19 -arch "$a" -L "$lib" | tail -n +2
    done)
    show "llvm-objdump --macho --exports-trie" "$trie"
    show "llvm-otool -L" "$loads"
    exports=$(awk '/^0x/ {print $2}' <<<"$trie" | sort -u)
    needed=$(awk '/^\t/ {print $1}' <<<"$loads" | grep -v '/libMemoryBlockJQX\.dylib$' | sort -u)
    allowed='^/usr/lib/libSystem\.B\.dylib$'
    [[ $(wc -l < <(grep '^0x' <<<"$trie")) == $(wc -w <<<"$archs") ]] ||
      fail "not one export trie entry for each of: $archs"
    ;;
  *) fail "neither ELF, PE nor Mach-O" ;;
esac
echo "  exports: $(tr '\n' ' ' <<<"$exports")"
echo "  needs:   $(tr '\n' ' ' <<<"$needed")"
case $magic in
  cffaedfe | cafebabe) [[ $exports == _REALPluginMain ]] ;;
  *) [[ $exports == REALPluginMain ]] ;;
esac || fail "exports more than REALPluginMain: $(tr "\n" " " <<<"$exports")"
while read -r dep; do
  [[ -z $dep || $dep =~ $allowed ]] || fail "needs $dep, not a system library"
done <<<"$needed"
if [[ $magic == 7f454c46 ]]; then
  "$here/glibc_floor.sh" "$lib"
fi
