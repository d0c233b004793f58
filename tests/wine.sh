#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests of the Windows build:
#
#   wine.sh PROGRAM.exe ARGS...
#   wine.sh                        only sets the prefix up
#
# Wine stays quiet (WINEDEBUG=-all) and uses the prefix that WINEPREFIX
# names, by default a throwaway one under the temporary folder, never the
# user's own. The first run sets the prefix up, under a lock, so that tests
# started in parallel do not each try to create it.
#
# Runs in parallel belong in one Wine session that tools/windows.sh keeps
# for the whole build and test run: where a program run here is the first
# of a session, the server and the system processes that it starts keep
# its standard error open after it ends, and whoever reads that waits.
set -eu
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/quickchat-wine-$(id -u)}
# No prompts to install the .NET and HTML runtimes: the programs need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ ! -e "$WINEPREFIX/.ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.ready" ]; then
      wineboot --init >/dev/null 2>&1 </dev/null || true
      wineserver -w
      [ -e "$WINEPREFIX/system.reg" ] || { echo "wine.sh: could not set up the Wine prefix $WINEPREFIX" >&2; exit 1; }
      touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
