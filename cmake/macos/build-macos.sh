#!/usr/bin/env bash
# The macOS libraries, built on Linux with Zig's clang and macOS headers and
# linked by LLVM 19's ld64.lld: Mac x86-64, Mac arm64 and Mac Universal
# (joined by llvm-lipo), each exporting only REALPluginMain and loading only
# libSystem, without local symbols, the arm64 slice with its ad-hoc
# signature. Both need macOS 11.0 or later, as their LC_BUILD_VERSION says:
# Zig's oldest headers are macOS 11's, and it builds its C++ runtime for no
# older system (on x86-64 Apple's own tools would reach 10.15). What is newer
# than 11.0 in those headers is an error to use.
#
#   cmake/macos/build-macos.sh OUT_DIR [LIBRARY_DIR]
#
# The libraries go to LIBRARY_DIR (default OUT_DIR), each in its package
# folder; the objects stay in OUT_DIR. Zig is the pinned one of
# cmake/zig/zig.sh, in its folder outside the build. Zig's libc++ and libc++abi, built there once per target, carry that
# folder's paths in their debug information, which shapes the layout of the
# linked library: one fixed folder gives the same bytes from builds in any
# folder. Up to CMAKE_BUILD_PARALLEL_LEVEL compiles at once (default: the
# number of cores). Each slice is linked a second time with its local
# symbols, the same code, for tools/check_macho.py, which checks its unwind
# information against them (the folder check/ of OUT_DIR). Needs npm, xxd,
# lld-19, llvm-19 and python3 (Debian).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
libs=$(mkdir -p "${2:-$1}" && cd "${2:-$1}" && pwd)
# The version of Zig's libSystem stubs, the SDK the libraries are built with.
macos_sdk=11.7.1
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# ---------------------------------------------------------------- zig
zig=$("$root/cmake/zig/zig.sh")
home=$("$root/cmake/zig/zig.sh" --home)

# ---------------------------------------------------------------- sources
cd "$root"
common=$(ls plugin/*.cpp frame/*.cpp simd/*.cpp extensions/*/*.cpp classes/*.cpp |
  grep -v -e '_x86\.cpp$' -e '_neon\.cpp$' -e '/log_[a-z]*\.cpp$' -e '/glibc_floor\.cpp$')
# No debug information and no path of this machine in the objects, and none
# of the objects' paths in the library (ld64.lld -S): the same bytes from any
# folder.
flags=(-std=c++17 -O2 -g0 -ffp-contract=off -ffile-prefix-map="$root"=. -fvisibility=hidden
  -fvisibility-inlines-hidden -Wall -Wextra -I"$root")
[ "${JQX_WERROR:-}" = ON ] && flags+=(-Werror)

# Each target has a cache of Zig's own, so that the runtime archives found in
# it are that target's.
cache() {
  export ZIG_GLOBAL_CACHE_DIR="$home/cache/$1" ZIG_LOCAL_CACHE_DIR="$home/cache/$1"
}

# Zig builds its libc++ and libc++abi for a target the first time it links
# C++ for it (later links find them in its cache); a one-line library makes
# it do so.
runtime() {
  local target=$1 dir="$home/probe-$1"
  mkdir -p "$dir"
  echo 'int jqx_probe() { return 0; }' >"$dir/probe.cpp"
  # From the fixed folder: the runtime's debug information names it.
  (cd "$dir" && "$zig" c++ -target "$target" -O2 -g0 -shared probe.cpp -o probe.dylib)
  for a in libc++.a libc++abi.a; do
    local found
    found=$(find "$ZIG_GLOBAL_CACHE_DIR" -name "$a")
    [ "$(wc -l <<<"$found")" = 1 ] && [ -n "$found" ] || {
      echo "not one $a in $ZIG_GLOBAL_CACHE_DIR: $found" >&2
      exit 1
    }
    echo "$found"
  done
}

build() {
  local target=$1 arch=$2 folder=$3 isa=$4 min=$5
  local start=$SECONDS
  local objs="$out/obj-$arch" dest="$libs/$folder" checked="$out/check/$folder"
  rm -rf "$objs" "$dest" "$checked" && mkdir -p "$objs" "$dest" "$checked"
  cache "$target"
  local sources=($common $(ls extensions/*/*_"$isa".cpp 2>/dev/null) frame/log_apple.cpp)
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
    'z=$0 t=$1 f=$2 o=$3; shift 3; exec "$z" c++ -target "$t" "$@" -c "$f" -o "$o/$(echo "$f" | tr / _).o"' \
    "$zig" "$target" {} "$objs" "${flags[@]}" \
    -Werror=unguarded-availability-new -Werror=unguarded-availability
  local archives
  archives=$(runtime "$target")
  local link=(-dylib -S -arch "$arch" -platform_version macos "$min" "$macos_sdk"
    -install_name @rpath/libMemoryBlockJQX.dylib -exported_symbol _REALPluginMain -dead_strip
    "$objs"/*.o $archives "$(dirname "$zig")/lib/libc/darwin/libSystem.11.tbd")
  # Shipped without local symbols (-x); checked with them.
  ld64.lld-19 "${link[@]}" -x -o "$dest/libMemoryBlockJQX.dylib"
  ld64.lld-19 "${link[@]}" -o "$checked/libMemoryBlockJQX.dylib"
  check "$dest/libMemoryBlockJQX.dylib"
  python3 "$root/tools/check_macho.py" "$dest/libMemoryBlockJQX.dylib" \
    --with-symbols "$checked/libMemoryBlockJQX.dylib" --min "$min"
  echo "$folder: $((SECONDS - start)) s"
}

# Only REALPluginMain in the export trie, only the system's libraries loaded.
check() {
  local lib=$1
  local exports libs
  exports=$(llvm-objdump-19 --macho --exports-trie "$lib" | awk '/^0x/ {print $2}')
  libs=$(llvm-otool-19 -L "$lib" | tail -n +2 | awk '{print $1}' | grep -v "libMemoryBlockJQX")
  echo "$lib: exports $exports; loads $libs"
  [ "$exports" = "_REALPluginMain" ] || { echo "unexpected exports" >&2; exit 1; }
  for l in $libs; do
    case "$l" in /usr/lib/libSystem.B.dylib) ;; *) echo "unexpected library $l" >&2; exit 1 ;; esac
  done
}

build x86_64-macos.11.0 x86_64 "Mac x86-64" x86 11.0
build aarch64-macos.11.0 arm64 "Mac arm64" neon 11.0
rm -rf "$libs/Mac Universal" && mkdir -p "$libs/Mac Universal"
llvm-lipo-19 -create "$libs/Mac x86-64/libMemoryBlockJQX.dylib" "$libs/Mac arm64/libMemoryBlockJQX.dylib" \
  -output "$libs/Mac Universal/libMemoryBlockJQX.dylib"
rm -rf "$out/check/Mac Universal" && mkdir -p "$out/check/Mac Universal"
llvm-lipo-19 -create "$out/check/Mac x86-64/libMemoryBlockJQX.dylib" \
  "$out/check/Mac arm64/libMemoryBlockJQX.dylib" -output "$out/check/Mac Universal/libMemoryBlockJQX.dylib"
llvm-lipo-19 -info "$libs/Mac Universal/libMemoryBlockJQX.dylib"
python3 "$root/tools/check_macho.py" "$libs/Mac Universal/libMemoryBlockJQX.dylib" \
  --with-symbols "$out/check/Mac Universal/libMemoryBlockJQX.dylib" --min 11.0
