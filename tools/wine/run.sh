#!/bin/bash
# Runs a Windows program under wine in a prefix of its own:
#   run.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use (under a lock, as tests start in parallel);
# wine's own messages are off, the program's output and exit code pass through.
# A program that faults ends at once, without wine's debugger starting on it.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
if [[ ! -f $prefix/system.reg ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f $prefix/system.reg ]]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
