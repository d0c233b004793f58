#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them for the
# given number of seconds with a fixed seed, starting from the seed corpus
# in fuzz/corpus, as many at once as the machine has cores. Stops with a
# failure when any target finds a crash or a broken property; the input
# that did it is kept in build/fuzz/runs/SECONDSs/artifacts, the fuzzers'
# output in .../logs. The targets are those of fuzz/targets.txt.
#
#   tools/fuzz.sh [SECONDS [TARGET...]]     default: 30 s, every target
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

seconds=${1:-30}
shift || true

declare -A max_len=()
all=()
while read -r name length; do
  max_len[$name]=$length
  all+=("$name")
done < <(grep -E '^[a-z_]+ [0-9]+$' fuzz/targets.txt)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] || { echo "error: no fuzz target $t in fuzz/targets.txt" >&2; exit 1; }
done

need_packages "${NATIVE_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Each length of run has its own folder, with its own copy of the
# targets, so that a long run can go on while the code is rebuilt.
build=build/fuzz/runs/${seconds}s
rm -rf "$build"
mkdir -p "$build/bin" "$build/artifacts" "$build/logs"
# The targets that run the programs write real files: keep them in memory
# where the machine allows it.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Runs one target; its status tells whether it found anything.
fuzz() {
  local t=$1
  mkdir -p "$build/work/$t"
  cp "build/fuzz/fuzz/${t}_fuzz" "$build/bin/"
  # New inputs go to the work corpus; the seed corpus is only read.
  "$build/bin/${t}_fuzz" -seed=1 -max_total_time="$seconds" \
      -max_len="${max_len[$t]}" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$build/work/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1
}

report() {
  local t=$1 status=$2
  if [ "$status" = 0 ]; then
    runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$build/logs/$t.log" | grep -oE '[0-9]+$' || echo '?')
    rate=$(grep -oE '^stat::average_exec_per_sec: *[0-9]+' "$build/logs/$t.log" | grep -oE '[0-9]+$' || echo '?')
    cov=$(grep -oE 'cov: [0-9]+' "$build/logs/$t.log" | tail -1 || true)
    printf '%-16s %s s, %s executions (%s/s), %s, no crash\n' "$t" "$seconds" "$runs" "$rate" "$cov"
  else
    printf '%-16s FAILED; the input is in %s:\n' "$t" "$build/artifacts"
    grep -E 'property failed|ERROR|runtime error|SUMMARY|Test unit written' "$build/logs/$t.log" | head -20
  fi
}

# One fuzzer keeps one core busy: more at once than there are cores would
# only share them.
cores=$(nproc)
failed=0
for ((first = 0; first < ${#targets[@]}; first += cores)); do
  batch=("${targets[@]:first:cores}")
  pids=()
  for t in "${batch[@]}"; do fuzz "$t" & pids+=($!); done
  for i in "${!batch[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    report "${batch[$i]}" "$status"
    [ "$status" = 0 ] || failed=1
  done
done
exit $failed
