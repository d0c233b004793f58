#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them, all at
# once, for the given number of seconds with a fixed seed, starting from
# the seed corpus in fuzz/corpus. Stops with a failure when any target
# finds a crash or a broken property; the input that did it is kept in
# build/fuzz/runs/SECONDSs/artifacts, the fuzzers' output in .../logs.
#
#   tools/fuzz.sh [SECONDS [TARGET...]]     default: 30 s, every target
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh

seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(extract_pair definition_file say_filter key_codes)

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

declare -A max_len=([extract_pair]=4200 [definition_file]=8200 [say_filter]=8200 [key_codes]=64)
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/work/$t"
  cp "build/fuzz/fuzz/${t}_fuzz" "$build/bin/"
  # New inputs go to the work corpus; the seed corpus is only read.
  "$build/bin/${t}_fuzz" -seed=1 -max_total_time="$seconds" \
      -max_len="${max_len[$t]:-4096}" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$build/work/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$build/logs/$t.log" | grep -oE '[0-9]+$' || echo '?')
    rate=$(grep -oE '^stat::average_exec_per_sec: *[0-9]+' "$build/logs/$t.log" | grep -oE '[0-9]+$' || echo '?')
    cov=$(grep -oE 'cov: [0-9]+' "$build/logs/$t.log" | tail -1 || true)
    printf '%-16s %s s, %s executions (%s/s), %s, no crash\n' "$t" "$seconds" "$runs" "$rate" "$cov"
  else
    failed=1
    printf '%-16s FAILED; the input is in %s:\n' "$t" "$build/artifacts"
    grep -E 'property failed|ERROR|runtime error|SUMMARY|Test unit written' "$build/logs/$t.log" | head -20
  fi
done
exit $failed
