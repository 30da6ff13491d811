#!/usr/bin/env bash
# Prints the stripped size of a cross-built libsensordll.so, its sections, its
# relocation count and its ten largest symbols, and fails above the budget.
#   scripts/size-armhf.sh <libsensordll.so> <budget in bytes>
# The size moves in steps of a page: the linker starts the writable segment
# where the read-only-after-relocation part ends on a page boundary.
set -euo pipefail
lib=$1
budget=$2
tools=arm-linux-gnueabihf

stripped=$(mktemp)
symbols=$(mktemp)
trap 'rm -f "$stripped" "$symbols"' EXIT
"$tools-strip" -o "$stripped" "$lib"
size=$(stat -c %s "$stripped")
relocs=$("$tools-readelf" -r -W "$stripped" | grep -c '^[0-9a-f]\+ ')

echo "libsensordll.so stripped: $size bytes (budget $budget), $relocs relocations"
"$tools-size" -A "$stripped" | awk '$2 > 0 && NR > 2 { printf "  %-20s %7d\n", $1, $2 }'
echo "ten largest symbols:"
"$tools-nm" -C --size-sort -r -t d "$lib" >"$symbols"
head -10 "$symbols" | cut -c1-140
if [ "$size" -gt "$budget" ]; then
  echo "libsensordll.so is $size bytes stripped, over its budget of $budget" >&2
  exit 1
fi
