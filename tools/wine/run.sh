#!/bin/bash
# Runs a Windows program under wine in a prefix of its own:
#   run.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use (under a lock, as tests start in parallel);
# wine's own messages are off, the program's output and exit code pass through.
# A program that faults ends at once, without wine's debugger starting on it.
# Each call takes a lock and asks for a server: a few milliseconds.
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
# The programs of one run share a wine server, which stays 10 s after the
# last of them. Whoever starts it starts its system processes too, and those
# keep the standard output and error they were started with until the server
# ends: so they get none of a program's (ctest would wait for them to close).
(
  flock 9
  if wineserver -p10 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"
# Now and then wine ends a program before it starts, without a word (its
# messages are off): a failure with no output at all is run once more, and
# noted in PREFIX.retries (.ci/windows prints that list). A program that
# fails again is reported as it ended; one that prints anything, never rerun.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
  [[ $status -eq 0 || -s $out || -s $err ]] && break
  echo "$(date -u +%FT%TZ) $* ended with $status before writing anything (run $attempt)" \
    >>"$prefix.retries"
done
cat "$out"
cat "$err" >&2
exit "$status"
