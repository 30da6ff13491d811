#!/usr/bin/env bash
# Static checks: the module built with -Wpedantic and every warning an error,
# and clang-tidy (.clang-tidy) over src/, common/ and app/, one file a core.
# Fails on any warning or finding.
#   scripts/lint.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup.sh"

dir="$top/build-lint"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DSENSOR_WERROR=ON -DSENSOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target sensordll

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$dir" -j "$(nproc)" "$top/(src|common|app)/" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q -E '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "lint: clang-tidy found the above" >&2
  exit 1
fi
echo "lint: the module builds pedantic-clean and clang-tidy finds nothing"
