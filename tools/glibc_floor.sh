#!/bin/bash
# Prints the newest glibc symbol version a library needs and fails when it is
# above the floor:  glibc_floor.sh LIBRARY [FLOOR, default 2.28]
set -euo pipefail
lib=$1
floor=${2:-2.28}
versions=$(readelf -W --dyn-syms "$lib" | grep -o '@GLIBC_[0-9][0-9.]*' | sed 's/@GLIBC_//' | sort -uV)
if [[ -z $versions ]]; then
  echo "$lib: needs no versioned glibc symbol" >&2
  exit 1
fi
newest=$(tail -n1 <<<"$versions")
echo "$lib: newest glibc version needed: GLIBC_$newest (floor GLIBC_$floor)"
if [[ $(printf '%s\n%s\n' "$floor" "$newest" | sort -V | tail -n1) != "$floor" ]]; then
  echo "above the floor:" >&2
  readelf -W --dyn-syms "$lib" | grep -E "@GLIBC_[0-9.]+" | awk '{print $8}' |
    while read -r s; do
      v=${s##*@GLIBC_}
      [[ $(printf '%s\n%s\n' "$floor" "$v" | sort -V | tail -n1) == "$floor" ]] || echo "  $s" >&2
    done
  exit 1
fi
