#!/usr/bin/env bash
# Builds the programs and runs the benchmark against the copy limit:
#   bash tools/bench.sh [--size MB] [--rounds N] [--memory SMALL_MB,LARGE_MB]
# Defaults: a 200 MB input, 5 rounds, peak memory at 1 MB and 1000 MB.
# Its inputs and outputs lie in a temporary folder under ${TMPDIR:-/tmp},
# removed at the end; the 1000 MB memory run needs about 3 GB there.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
need_packages "${NATIVE_PACKAGES[@]}" coreutils
cmake --preset default >/dev/null
cmake --build --preset default --target Tolvane Brimmet benchmark >/dev/null
build/default/bench/benchmark build/default/host/Tolvane "$@"
