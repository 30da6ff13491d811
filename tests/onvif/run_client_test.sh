#!/usr/bin/env bash
# Runs onvif_test.js with the client of the committed lock, installed once
# into the build folder. Skips (77) only where Node cannot be had.
#   run_client_test.sh WORKDIR SENSORCTL DATA [onvif_test.js options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1 sensorctl=$2 data=$3
shift 3
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "SKIP: node and npm are not installed (scripts/setup.sh installs Debian's)"
  exit 77
fi
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/onvif" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
NODE_PATH="$work/node_modules" exec node "$here/onvif_test.js" --sensorctl "$sensorctl" --data "$data" "$@"
