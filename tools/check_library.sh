#!/bin/bash
# Checks a shipped library: it exports REALPluginMain and nothing else, needs
# nothing but the system's libraries, and (Linux) no glibc newer than 2.28.
# Prints what it saw.   check_library.sh LIBRARY
set -euo pipefail
lib=$1
here=$(dirname "$0")
fail() {
  echo "$lib: $*" >&2
  exit 1
}
[[ -f $lib ]] || fail "no such file"
magic=$(head -c 4 "$lib" | od -An -tx1 | tr -d ' \n')
case $magic in
  7f454c46) # ELF
    exports=$(readelf -W --dyn-syms "$lib" | awk '$5 != "LOCAL" && $7 != "UND" && $8 != "" && NR > 3 {print $8}' | sed 's/@.*//' | sort -u)
    needed=$(readelf -W -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    allowed='^(libc\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libdl\.so\.2|libpthread\.so\.0|ld-linux-x86-64\.so\.2|ld-linux-aarch64\.so\.1)$'
    ;;
  4d5a*) # PE
    dump=$( (x86_64-w64-mingw32-objdump -p "$lib" 2>/dev/null || objdump -p "$lib") )
    exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && /^\t\[/ {print $NF; next} on {on = 0}' <<<"$dump" | sort -u)
    needed=$(sed -n 's/^\tDLL Name: //p' <<<"$dump")
    allowed='^(KERNEL32|kernel32|msvcrt|USER32|ADVAPI32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'
    ;;
  *) fail "neither ELF nor PE" ;;
esac
echo "$lib"
echo "  exports: $(tr '\n' ' ' <<<"$exports")"
echo "  needs:   $(tr '\n' ' ' <<<"$needed")"
[[ $exports == REALPluginMain ]] || fail "exports more than REALPluginMain: $(tr "\n" " " <<<"$exports")"
while read -r dep; do
  [[ -z $dep || $dep =~ $allowed ]] || fail "needs $dep, not a system library"
done <<<"$needed"
if [[ $magic == 7f454c46 ]]; then
  "$here/glibc_floor.sh" "$lib"
fi
