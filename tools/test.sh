#!/usr/bin/env bash
# Builds everything and runs every test suite; stops at the first that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

stage() { printf '\n=== %s\n' "$*"; }

stage "Native build and tests"
need_packages "${NATIVE_PACKAGES[@]}"
cmake --workflow --preset default

stage "Native build and tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset sanitize

stage "Fuzzing: each target 30 s with a fixed seed"
bash tools/fuzz.sh 30

stage "All suites passed"
