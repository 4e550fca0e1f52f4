#!/usr/bin/env bash
# Everything, and every test: what `cmake --workflow --preset test` does (the
# release preset configured and built, and every test run), with JOBS
# compiles and JOBS tests at once when JOBS is given (without it, as the
# presets say: CMAKE_BUILD_PARALLEL_LEVEL or the number of cores for the
# compiles, eight tests at once).
#   tools/test.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -eq 0 ]]; then
  exec cmake --workflow --preset test
fi
[[ $1 =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/test.sh [JOBS]" >&2; exit 2; }
cmake --preset release
cmake --build --preset release --parallel "$1"
ctest --preset release --parallel "$1"
