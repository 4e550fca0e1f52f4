#!/usr/bin/env bash
# Line and region coverage of the plugin's sources by the whole test suite
# (clang source-based coverage; the coverage preset).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset coverage >/dev/null
cmake --build --preset coverage
out=build/coverage
rm -rf "$out/profiles" && mkdir -p "$out/profiles"
(cd "$out" && LLVM_PROFILE_FILE="$PWD/profiles/%p-%m.profraw" ./jqx_tests >/dev/null)
llvm-profdata merge -sparse "$out"/profiles/*.profraw -o "$out/merged.profdata"
llvm-cov report "$out/libMemoryBlockJQX.so" -object "$out/jqx_tests" \
  -instr-profile="$out/merged.profdata" plugin extensions classes
