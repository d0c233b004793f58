#!/usr/bin/env bash
# Builds the Windows programs, tests them under Wine and makes the zip
# (the workflow preset "windows"), or runs the command given instead, with
# one Wine server kept running for the whole of it:
#
#   tools/windows.sh                                  the whole workflow
#   tools/windows.sh ctest --preset windows -R e2e    a command of your own
#
# Wine runs in the prefix that WINEPREFIX names, by default a throwaway one
# that is removed at the end.
#
# Why one server: the first Windows program of a Wine session starts the
# server and the system processes (services.exe, winedevice.exe, rpcss.exe
# and others), and they inherit its standard error. Whoever waits for that
# program's output to close (the build's test discovery, CTest) then waits
# for them too, until the server ends the session, which in a parallel run
# is often the end of the whole run. Started here once, before anything
# else, with outputs that nobody waits for, and told to stay (-p), they
# hold no test's output, and no test ever starts a server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
need_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
[ $# -gt 0 ] || set -- cmake --workflow --preset windows

session=$(mktemp -d)
export WINEPREFIX=${WINEPREFIX:-$session/prefix} WINEDEBUG=${WINEDEBUG:--all}
server_started=
end_session() {
  local status=$?
  if [ -n "$server_started" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$session"
  exit $status
}
trap end_session EXIT

# The prefix is set up first, by a server of its own that ends when it is
# done, so that the registry is on the disk before the session begins.
tests/wine.sh
# This fails where a server runs for the prefix already: one whose streams
# and end this script knows nothing of, and which is not its to end.
if ! wineserver -p </dev/null >/dev/null 2>&1; then
  echo "error: cannot start a Wine server for $WINEPREFIX; if one runs there already, end it (WINEPREFIX=$WINEPREFIX wineserver -k) or use another prefix" >&2
  exit 1
fi
server_started=yes
# This first program starts the system processes, which keep its standard
# error for the whole session: a file, never a pipe that someone reads.
if ! out=$(tests/wine.sh cmd.exe /c echo ready 2>"$session/ready.err" </dev/null) ||
   [[ $out != *ready* ]]; then
  cat "$session/ready.err" >&2
  echo "$out" >&2
  echo "error: Wine cannot run Windows programs on this machine, so the Windows build cannot be tested" >&2
  exit 1
fi

"$@"
