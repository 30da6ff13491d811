#!/usr/bin/env bash
# Installs the module into a clean prefix and builds and runs a tiny host against it (CMake
# package and pkg-config); then builds the module as a camera team would, against platform
# libraries from elsewhere (SENSOR_PLATFORM=external): the stand-ins installed alone into a
# prefix of their own, as if they were the vendor's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work="$top/build-install"
rm -rf "$work"

"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build"
cmake --install "$top/build" --prefix "$work/prefix" >/dev/null
bash "$top/tests/consumer/run.sh" "$work/prefix" "$work/consumer"
bash "$top/tests/app/installed-tour.sh" "$top" "$work/prefix"

cmake --install "$top/build" --component platform --prefix "$work/vendor" >/dev/null
BUILD_TARGET=sensordll "$top/scripts/build.sh" "$work/external" -DSENSOR_PLATFORM=external \
  -DSENSOR_PLATFORM_PREFIX="$work/vendor"
if [ -e "$work/external/platform" ]; then
  echo "test-install: the external build built a stand-in" >&2
  exit 1
fi
cmake --install "$work/external" --prefix "$work/prefix-external" >/dev/null
bash "$top/tests/consumer/run.sh" "$work/prefix-external" "$work/consumer-external" "$work/vendor/lib"
echo "test-install: consumer host passed against both installs"
