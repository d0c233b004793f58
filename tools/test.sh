#!/usr/bin/env bash
# Builds everything and runs every test suite; stops at the first that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

stage() { printf '\n=== %s\n' "$*"; }

# Tests at once, sized to the machine: most of them wait out the programs'
# closing pause rather than compute, so a few share each core.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(($(nproc) * 4))}

stage "Formatting"
bash tools/format.sh --check

stage "Native build and tests"
need_packages "${NATIVE_PACKAGES[@]}"
need_packages tidy python3  # the help page's tests
need_packages strace        # the reliability tests watch the system calls
need_packages chromium      # the browser tests
cmake --workflow --preset default

stage "Native build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset sanitize

stage "Fuzzing: each target 30 s with a fixed seed"
bash tools/fuzz.sh 30

stage "Windows build, tested under Wine"
need_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
# A throwaway Wine prefix, and no Wine chatter in the test output.
wine_home=$(mktemp -d)
export WINEPREFIX=$wine_home/prefix WINEDEBUG=-all
end_wine() {
  local status=$?
  wineserver -k 2>/dev/null || true
  rm -rf "$wine_home"
  exit $status
}
trap end_wine EXIT
if ! out=$(tests/wine.sh cmd.exe /c echo ready 2>&1) || [[ $out != *ready* ]]; then
  echo "$out" >&2
  echo "error: Wine cannot run Windows programs on this machine, so the Windows build cannot be tested" >&2
  exit 1
fi
cmake --workflow --preset windows

stage "All suites passed"
