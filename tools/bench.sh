#!/usr/bin/env bash
# Builds the programs and runs the benchmark against the copy limits:
#   bash tools/bench.sh [--against OTHER_TOOL_DIR] [--size MB] [--rounds N]
#                       [--memory SMALL_MB,LARGE_MB] [--dir FOLDER]
# Defaults: a 200 MB input, 11 rounds, peak memory at 1 MB and 1000 MB.
# --against runs the programs of another build's tool folder beside these.
# Its inputs and outputs lie in a temporary folder, removed at the end,
# under --dir or $BENCH_DIR, else /dev/shm where it is, else under
# ${TMPDIR:-/tmp}; the 1000 MB memory run needs about 3 GB there.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
need_packages "${NATIVE_PACKAGES[@]}" coreutils
cmake --preset default >/dev/null
cmake --build --preset default --target Tolvane Brimmet benchmark >/dev/null
build/default/bench/benchmark build/default/host/Tolvane "$@"
