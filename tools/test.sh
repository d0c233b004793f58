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
# In a fresh throwaway prefix whatever the environment names, and without
# Wine's chatter in the test output.
env -u WINEPREFIX WINEDEBUG=-all bash tools/windows.sh

stage "All suites passed"
