#!/usr/bin/env bash
# The package every Xojo IDE loads, from a fresh Debian 12 machine. Installs
# what the machine lacks (apt-get, through sudo when not root; Zig comes
# from the npm registry), then builds, each platform timed, the library of
# every folder of cmake/platforms.txt: Linux x86-64 here, Linux arm64 and
# Windows x86-64 with Debian's cross compilers, Windows arm64 with Zig, the
# three Mac folders with cmake/macos/build-macos.sh. It packs them into
# build/package/MemoryBlockJQX.xojo_plugin, builds the reference page and
# jqxhost, runs the checks of every library and of the package, and lists
# what the plugin registers, as the run preset does.
#   tools/package.sh [--again]
# --again builds the whole package a second time in another folder and
# compares the bytes (as CI does). CMAKE_BUILD_PARALLEL_LEVEL (default: the
# number of cores) bounds the compiles of every platform's build.
set -euo pipefail
cd "$(dirname "$0")/.."
again=0
[[ ${1:-} == --again ]] && again=1

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v aarch64-linux-gnu-g++ >/dev/null || need+=(g++-aarch64-linux-gnu)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v npm >/dev/null || need+=(npm)
command -v xxd >/dev/null || need+=(xxd)
command -v python3 >/dev/null || need+=(python3)
# The packer and jqxhost read and write ZIP archives with zlib.
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
command -v ld64.lld-19 >/dev/null || need+=(lld-19)
# The reference page beside the package is rendered by md4c.
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/md4c-html.h ] || need+=(libmd4c-dev libmd4c-html0-dev)
for t in llvm-lipo-19 llvm-objdump-19 llvm-otool-19 llvm-readobj-19 llvm-dwarfdump-19 llvm-strip-19 llvm-ar-19; do
  command -v $t >/dev/null || { need+=(llvm-19); break; }
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${need[@]}" >/dev/null
fi

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
start=$SECONDS
times=()
timed() {
  local what=$1 t=$SECONDS
  shift
  echo "== $what"
  cmake --build --preset package --target "$@"
  times+=("$(printf '%6d s  %s' $((SECONDS - t)) "$what")")
}
cmake --preset package -DJQX_PACKAGE_AGAIN=$([ $again = 1 ] && echo ON || echo OFF) >/dev/null
timed "Linux x86-64" jqx_stripped
# The other ways of building, in the table's order, with the folders of each.
while IFS='|' read -r builder folders; do
  timed "$folders" "jqx_platform_$builder"
done < <(awk -F' [|] ' '!/^#/ && NF && $3 != "native" {
    if ($3 in f) f[$3] = f[$3] ", " $1; else { order[n++] = $3; f[$3] = $1 } }
  END {for (i = 0; i < n; i++) print order[i] "|" f[order[i]]}' cmake/platforms.txt)
timed "the package, the reference page and jqxhost" package_plugin jqxhost jqx_reference_page
t=$SECONDS
echo "== the checks of every library and of the package"
ctest --preset package
times+=("$(printf '%6d s  %s' $((SECONDS - t)) "the checks$([ $again = 1 ] && echo ", the second build included")")")
cmake --build --preset package --target jqx_run_listing
echo
echo "with $CMAKE_BUILD_PARALLEL_LEVEL parallel jobs:"
printf '%s\n' "${times[@]}"
printf '%6d s  %s\n' $((SECONDS - start)) "in all: build/package/MemoryBlockJQX.xojo_plugin"
