#!/bin/bash
# Checks a shipped library against its platform's line of cmake/platforms.txt
# (the folder it lies in, unless named): its file name, its processor, that it
# exports the entry point and nothing else, loads no library but those the
# line allows, and needs no system older than the line's minimum (the newest
# glibc symbol version; the PE header's subsystem version; each Mach-O
# slice's LC_BUILD_VERSION, checked with its signature by check_macho.py).
# Prints the lines of the tools it judged by: nm -D and readelf for an ELF
# library, llvm-objdump -p for a DLL, the export trie and the load commands
# for a Mach-O (thin or universal) one.
#   check_library.sh LIBRARY [FOLDER]
set -euo pipefail
lib=$1
here=$(dirname "$0")
folder=${2:-$(basename "$(dirname "$lib")")}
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
row=$(awk -F' [|] ' -v f="$folder" '!/^#/ && $1 == f' "$here/../cmake/platforms.txt")
[[ -n $row ]] || fail "$folder is not a folder of cmake/platforms.txt"
IFS='|' read -r _ want_name _ want_export may_import minimum < <(sed 's/ | /|/g' <<<"$row")
[[ $(basename "$lib") == "$want_name" ]] || fail "not named $want_name"
case $folder in
  *x86-64) want_arch=x86_64 ;;
  *arm64) want_arch=arm64 ;;
  *Universal) want_arch="x86_64 arm64" ;;
esac
magic=$(head -c 4 "$lib" | od -An -tx1 | tr -d ' \n')
echo "$lib ($folder)"
case $magic in
  7f454c46) # ELF
    symbols=$(nm -D --defined-only "$lib")
    dynamic=$(readelf -W -d "$lib" | grep '(NEEDED)')
    machine=$(readelf -h "$lib" | sed -n 's/^ *Machine: *//p')
    show "nm -D --defined-only" "$symbols"
    show "readelf -d (NEEDED)" "$dynamic"
    exports=$(awk 'NF == 3 && $2 != "A" {print $3}' <<<"$symbols" | sed 's/@.*//' | sort -u)
    needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
    case $machine in
      *X86-64*) arch=x86_64 ;;
      AArch64) arch=arm64 ;;
      *) arch=$machine ;;
    esac
    ;;
  4d5a*) # PE, x86-64 or arm64
    dump=$(llvm-objdump-19 -p "$lib")
    table=$(awk '/^Export Table:/ {on = 1; print; next} on && /^ / {print; next} on {on = 0}' <<<"$dump")
    dlls=$(grep -E '^ +DLL Name: ' <<<"$dump")
    head=$(grep -E '^(MajorOSystemVersion|MinorOSystemVersion|MajorSubsystemVersion|MinorSubsystemVersion)\b' <<<"$dump")
    machine=$(llvm-readobj-19 --file-headers "$lib" | awk '/Machine:/ {print $2; exit}')
    show "llvm-objdump -p (exports)" "$table"
    show "llvm-objdump -p (imports)" "$dlls"
    show "llvm-objdump -p (versions)" "$head"
    exports=$(awk '/^ +[0-9]+ +0x[0-9a-f]+ +[^ ]+$/ {print $3}' <<<"$table" | sort -u)
    needed=$(sed -n 's/^ *DLL Name: //p' <<<"$dlls")
    case $machine in
      IMAGE_FILE_MACHINE_AMD64) arch=x86_64 ;;
      IMAGE_FILE_MACHINE_ARM64) arch=arm64 ;;
      *) arch=$machine ;;
    esac
    subsystem=$(awk '/^MajorSubsystemVersion/ {a = $2} /^MinorSubsystemVersion/ {b = $2} END {print a "." b}' <<<"$head")
    ;;
  cffaedfe | cafebabe) # Mach-O 64-bit, universal: each architecture
    arch=$(llvm-lipo-19 -archs "$lib" | xargs)
    trie=$(llvm-objdump-19 --macho --exports-trie --arch=all "$lib")
    loads=$(for a in $arch; do
      echo "($a)"
      llvm-otool-19 -arch "$a" -L "$lib" | tail -n +2
    done)
    show "llvm-objdump --macho --exports-trie" "$trie"
    show "llvm-otool -L" "$loads"
    exports=$(awk '/^0x/ {print $2}' <<<"$trie" | sort -u)
    needed=$(awk '/^\t/ {print $1}' <<<"$loads" | grep -v '/libMemoryBlockJQX\.dylib$' | sort -u)
    [[ $(wc -l < <(grep '^0x' <<<"$trie")) == $(wc -w <<<"$arch") ]] ||
      fail "not one export trie entry for each of: $arch"
    ;;
  *) fail "neither ELF, PE nor Mach-O" ;;
esac
echo "  processor: $arch"
echo "  exports: $(tr '\n' ' ' <<<"$exports")"
echo "  needs:   $(tr '\n' ' ' <<<"$needed")"
[[ $arch == "$want_arch" ]] || fail "built for $arch, not $want_arch"
[[ $exports == "$want_export" ]] || fail "exports more than $want_export: $(tr "\n" " " <<<"$exports")"
while read -r dep; do
  [[ -z $dep || " $may_import " == *" $dep "* ]] || fail "needs $dep, not one of: $may_import"
done <<<"$needed"
case $minimum in
  "glibc "*) "$here/glibc_floor.sh" "$lib" "${minimum#glibc }" ;;
  "Windows "*)
    echo "  subsystem version $subsystem (the minimum: $minimum)"
    [[ "Windows $subsystem" == "$minimum" ]] || fail "subsystem version $subsystem, not ${minimum#Windows }"
    ;;
  "macOS "*) python3 "$here/check_macho.py" "$lib" --min "${minimum#macOS }" | tail -n +2 ;;
  *) fail "no way to check the minimum $minimum" ;;
esac
