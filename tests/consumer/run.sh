#!/usr/bin/env bash
# run.sh PREFIX WORKDIR [LIBDIR...]: builds the consumer host against the module installed
# under PREFIX, once through its CMake package and once through pkg-config, and runs each on
# a copy of the sample camera. The libraries load from PREFIX/lib and the LIBDIRs given (the
# platform's), as a host finds them on a PC; a camera has them in its system folders.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(cd "$1" && pwd)
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"

# Each host gets a camera of its own: a scheme window saved by the first would
# otherwise decide, by the machine's time of day, which scheme the second starts in.
fresh_root() {
  local root="$work/device-$1"
  cp -r "$here/../../data/device" "$root"
  mkdir -p "$root/mnt/mtd/code/config_file" "$root/mnt/mtd/log" "$root/mnt/mtd/sign" "$root/tmp"
  export SENSOR_ROOT="$root"
}
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export LD_LIBRARY_PATH
LD_LIBRARY_PATH=$(IFS=:; echo "$prefix/lib${*:+:$*}")

echo "consumer: CMake package from $prefix"
cmake -S "$here" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
fresh_root cmake
"$work/cmake/consumer_host"

echo "consumer: pkg-config from $prefix"
# shellcheck disable=SC2046  # the flags are separate words
c++ -std=c++17 -o "$work/pkgconfig_host" "$here/ConsumerHost.cpp" \
  $(pkg-config --cflags --libs sensordll)
fresh_root pkgconfig
"$work/pkgconfig_host"
