#!/usr/bin/env bash
# check_exports.sh LIBRARY EXPECTED: every line of EXPECTED must be a defined
# dynamic symbol of LIBRARY (demangled, as nm -C prints it).
set -euo pipefail
lib=$1
expected=$2
exported=$(nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-f]+ [A-Za-z] //')
missing=0
while IFS= read -r name; do
  [ -z "$name" ] && continue
  if ! grep -Fxq -- "$name" <<<"$exported"; then
    echo "not exported: $name"
    missing=$((missing + 1))
  fi
done <"$expected"
if [ "$missing" -ne 0 ]; then
  echo "$missing expected symbols missing from $lib"
  exit 1
fi
echo "all expected symbols exported by $lib"
