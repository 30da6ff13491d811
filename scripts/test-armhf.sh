#!/usr/bin/env bash
# Cross-builds the module, the stand-ins and every test for armhf (ARM Linux
# cameras) and runs the whole suite under qemu-arm.
#   scripts/test-armhf.sh       SENSOR_STRESS_SECONDS sets the stress test's length
#                               (SENSOR_STRESS_RESETS the reset stress test's resets);
#                               SENSOR_SIZE_BUDGET the stripped library's budget in bytes
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# The armhf libraries come through multiarch; qemu-arm runs the tests with them.
"$top/scripts/setup.sh" g++-arm-linux-gnueabihf qemu-user libc6:armhf libstdc++6:armhf \
  libtinyxml-dev:armhf libgtest-dev:armhf libedit-dev:armhf \
  libcpp-httplib-dev:armhf libmicrohttpd-dev:armhf libpugixml-dev:armhf libssl-dev:armhf libturbojpeg0-dev:armhf

# Optimised for size, as camera firmware ships it (and quick to cross-compile). No RTSP
# streams: their GStreamer stack is the build machine's only.
dir="$top/build-armhf"
"$top/scripts/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/arm-linux-gnueabihf.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DSENSOR_BUILD_BENCH=OFF -DSENSOR_RTSP=OFF
"$top/scripts/size-armhf.sh" "$dir/src/libsensordll.so" "${SENSOR_SIZE_BUDGET:-61440}"
# Twice as many at once as there are cores: the end-to-end tests mostly wait on the
# emulated program. The browser test is left to the native run: the page runs in the
# build machine's Chromium either way, and web_api_test serves its API here, emulated.
ctest --test-dir "$dir" --output-on-failure -j"$(($(nproc) * 2))" -LE "browser|site"
