#!/bin/bash
# Checks the package of every platform:
#   check_package.sh CMAKE JQXPACK PACKAGE PREFIX DIR...
# It holds exactly the libraries below the DIRs (each in its platform folder,
# each passing check_library.sh), and packing the same libraries again, from
# copies with other times and modes, gives the same bytes.
#   check_package.sh --folders PLATFORMS CMAKE PACKAGE PREFIX
# It holds one library in each folder of PLATFORMS (cmake/platforms.txt), of
# the name the table gives, and nothing else.
set -euo pipefail
if [[ $1 == --folders ]]; then
  table=$2 cmake=$3 package=$4 prefix=$5
  expected=$(awk -F' [|] ' -v p="$prefix" '!/^#/ && NF {print p "/" $1 "/" $2}' "$table" | sort)
  listed=$(cd "$(dirname "$package")" && "$cmake" -E tar tf "$package" | grep -v '/$' | sort)
  if [[ $listed != "$expected" ]]; then
    echo "the package holds:"$'\n'"$listed"$'\n'"instead of the folders of $table:"$'\n'"$expected" >&2
    exit 1
  fi
  echo "$package holds the $(wc -l <<<"$expected") folders of $table:"
  sed 's/^/  /' <<<"$listed"
  exit 0
fi
cmake=$1 jqxpack=$2 package=$3 prefix=$4
shift 4
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected=$(
  for d in "$@"; do
    (cd "$d" && find . -type f | sed "s|^\./|$prefix/|")
  done | sort
)
listed=$(cd "$work" && "$cmake" -E tar tf "$package" | grep -v '/$' | sort)
if [[ $listed != "$expected" ]]; then
  echo "the package holds:"$'\n'"$listed"$'\n'"instead of:"$'\n'"$expected" >&2
  exit 1
fi
echo "$package holds:"
sed 's/^/  /' <<<"$listed"
for d in "$@"; do
  while IFS= read -r -d '' f; do "$here/check_library.sh" "$f"; done < <(find "$d" -type f -print0)
done

copies=()
i=0
for d in "$@"; do
  cp -r "$d" "$work/copy$i"
  find "$work/copy$i" -exec touch -d '2001-02-03 04:05:06' {} + -exec chmod go-rwx {} +
  copies+=("$work/copy$i")
  i=$((i + 1))
done
# The folders in the other order as well.
reversed=()
for ((k = ${#copies[@]} - 1; k >= 0; k--)); do reversed+=("${copies[k]}"); done
"$jqxpack" "$work/again.xojo_plugin" "$prefix" "${reversed[@]}"
if ! cmp "$package" "$work/again.xojo_plugin"; then
  echo "packing the same libraries again gave other bytes" >&2
  exit 1
fi
echo "packed again from copies: the same $(wc -c <"$package") bytes"
