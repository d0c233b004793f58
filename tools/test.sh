#!/usr/bin/env bash
# Builds everything and runs every test suite; stops at the first that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

stage() { printf '\n=== %s\n' "$*"; }

stage "Native build and tests"
need_packages "${NATIVE_PACKAGES[@]}"
need_packages tidy python3  # the help page's tests
cmake --workflow --preset default

stage "All suites passed"
