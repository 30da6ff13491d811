#!/usr/bin/env bash
# Sets up, builds and runs every test suite.
#   scripts/test.sh                         plain build, every test
#   scripts/test.sh --sanitize address,undefined
#   scripts/test.sh --sanitize thread --label stress --target stress_test
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

sanitize=""
label=""
target=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=$2; shift 2 ;;
    --label) label=$2; shift 2 ;;
    --target) target=$2; shift 2 ;;
    *) echo "test.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

"$top/scripts/setup.sh"

dir="$top/build"
opts=()
if [ -n "$sanitize" ]; then
  dir="$top/build-${sanitize//,/-}"
  # No streams: GStreamer's own leaks and threads are not ours to check.
  opts+=(-DSENSOR_SANITIZE="$sanitize" -DSENSOR_BUILD_BENCH=OFF -DSENSOR_RTSP=OFF)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
fi
BUILD_TARGET="$target" "$top/scripts/build.sh" "$dir" "${opts[@]}"

ctest_opts=(--test-dir "$dir" --output-on-failure -j"$(nproc)")
if [ -n "$label" ]; then
  ctest_opts+=(-L "$label")
fi
# The site of fifty cameras runs natively once, on its fixed budget.
if [ -n "$sanitize" ]; then
  ctest_opts+=(-LE site)
fi
ctest "${ctest_opts[@]}"
