#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every one for SECONDS (60 unless told),
# all in parallel, FUZZ_JOBS at once (the cores, at most 8, unless told).
#   scripts/fuzz.sh [SECONDS]
# Each target works on a copy of its committed corpus in build-fuzz/corpus/;
# findings (crash-*, leak-*, timeout-*, oom-*) go to build-fuzz/findings/TARGET/
# and logs to build-fuzz/fuzz-logs/. Prints each target's executions and
# findings, and fails when any target has a finding.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}

"$top/scripts/setup.sh"
dir="$top/build-fuzz"
cmake -S "$top" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSENSOR_FUZZ=ON -DSENSOR_SANITIZE=fuzzer-no-link,address,undefined \
  -DSENSOR_BUILD_BENCH=OFF >/dev/null

targets=()
for corpus in "$top"/tests/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < 8 ? cores : 8))}
cmake --build "$dir" -j"$jobs" --target "${targets[@]}"

mkdir -p "$dir/corpus" "$dir/findings" "$dir/fuzz-logs"
run_one() {
  local name=$1
  rm -rf "$dir/findings/$name"
  mkdir -p "$dir/corpus/$name" "$dir/findings/$name"
  cp "$top/tests/fuzz/corpus/$name"/* "$dir/corpus/$name/"
  # A finding ends the run of its target; the others go on.
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$name/" "$dir/corpus/$name" \
    >"$dir/fuzz-logs/$name.log" 2>&1 || true
}
export -f run_one
export dir top seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
printf '%-20s %12s %9s\n' target executions findings
for name in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz-logs/$name.log" | tail -1)
  found=$(find "$dir/findings/$name" -type f | wc -l)
  printf '%-20s %12s %9s\n' "$name" "${runs:-?}" "$found"
  if [ "$found" -ne 0 ] || [ -z "$runs" ]; then
    status=1
    find "$dir/findings/$name" -type f -printf '  %p\n'
  fi
done
exit $status
