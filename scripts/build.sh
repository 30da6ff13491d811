#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh <dir> [extra cmake options...]
# BUILD_TARGET, when set, builds that target alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
