#!/usr/bin/env bash
# Sets up, builds and runs the simulated camera host, sensorctl, in a device
# root of its own (build-app/device, made from data/device on first use).
#   scripts/run.sh              a short demonstration
#   scripts/run.sh -i           interactive shell ("help" lists the commands)
#   scripts/run.sh CMD...       the given commands, e.g. "set (34,70)" "get (34)"
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build-app" -DSENSOR_BUILD_TESTS=OFF -DSENSOR_BUILD_BENCH=OFF >/dev/null

root="$top/build-app/device"
if [ ! -d "$root" ]; then
  cp -r "$top/data/device" "$root"
fi
# Folders every camera has, which the module expects and never creates.
mkdir -p "$root/mnt/mtd/code/config_file" "$root/mnt/mtd/log" "$root/mnt/mtd/sign" "$root/tmp"
export SENSOR_ROOT="$root"
exec "$top/build-app/app/sensorctl/sensorctl" "$@"
