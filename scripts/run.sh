#!/usr/bin/env bash
# Sets up (once), builds and runs sensorctl, the simulated camera host.
#   scripts/run.sh                 a short tour, on a camera laid out afresh in build-app/tour
#   scripts/run.sh -i              the shell, on the camera kept in build-app/device
#   scripts/run.sh ARGS...         sensorctl ARGS on that camera (scripts/run.sh --help lists them)
#   scripts/run.sh --fresh ARGS... the same, after laying build-app/device out again from data/device
# The build's progress and the set-up go to standard error, the results to standard output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup.sh" --run
echo "run.sh: building sensorctl in build-app" >&2
cmake -S "$top" -B "$top/build-app" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENSOR_BUILD_TESTS=OFF \
  -DSENSOR_BUILD_BENCH=OFF >/dev/null
# What was compiled is shown; the make lines of targets already up to date are not.
cmake --build "$top/build-app" -j"$(nproc)" --target sensorctl |
  { grep -v '^\[ *[0-9]*%\] Built target ' || true; } >&2
bin="$top/build-app/app/sensorctl/sensorctl"

if [ $# -eq 0 ]; then
  tour=(
    "status"
    "mode fixed"
    "scheme 0"
    "isp-log --clear"
    "set brightness=70 mirror=both end_hour=8"
    "isp-log"
    "flush"
    "scheme 1"
    "set scheme_enable=on start_hour=8 end_hour=18 brightness=40"
    "flush"
    "mode auto"
    "clock 09:00"
    "wait 2 --fast"
    "schemes"
    "get brightness mirror"
  )
  args=(--root "$top/build-app/tour" --fresh --clock 07:30)
  for cmd in "${tour[@]}"; do args+=(-c "$cmd"); done
  exec "$bin" "${args[@]}"
fi
exec "$bin" --root "$top/build-app/device" "$@"
