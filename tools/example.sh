#!/usr/bin/env bash
# Builds the programs and runs Tolvane on the shipped example definition
# file in the staged tool folder build/default/host/Tolvane.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
need_packages "${NATIVE_PACKAGES[@]}"
cmake --preset default >/dev/null
cmake --build --preset default --target example
