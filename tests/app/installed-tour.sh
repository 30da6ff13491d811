#!/usr/bin/env bash
# The installed sensorctl, copied to a prefix of its own, runs the README's tour
# with the source tree out of its reach (hidden under an empty folder when user
# namespaces allow it): it finds its sample tree beside itself and names no
# build path. Its man page renders and its completion script is in place.
#   installed-tour.sh SOURCE_TREE PREFIX
set -euo pipefail
top=$1
prefix=$(mktemp -d /tmp/sensorctl-installed-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cp -a "$2/." "$prefix/"

cat >"$prefix/tour" <<'TOUR'
# The README's tour: two keys by name, what reached the ISP, a flush,
# scheme 1 given a window from 08:00 to 18:00, and the clock moved into it.
status
mode fixed
scheme 0
isp-log --clear
set brightness=70 mirror=both end_hour=8   # scheme 0 ends when scheme 1 starts
isp-log
flush
scheme 1
set scheme_enable=on start_hour=8 end_hour=18 brightness=40
flush
mode auto
clock 09:00
wait 2 --fast
schemes
get brightness mirror
TOUR

run() {
  local hide=(env)
  if unshare -rm true 2>/dev/null; then
    hide=(unshare -rm sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$top")
  else
    echo "installed-tour: no user namespaces here; the source tree stays visible" >&2
  fi
  "${hide[@]}" env -i PATH=/usr/bin:/bin "$prefix/bin/sensorctl" "$@"
}

fail() {
  echo "installed-tour: $1" >&2
  cat "$prefix/out" "$prefix/err" >&2
  exit 1
}
status=0
run --root "$prefix/cam" --clock 07:30 -f "$prefix/tour" >"$prefix/out" 2>"$prefix/err" || status=$?
[ "$status" -eq 0 ] || fail "the tour ended with status $status"
run --help >>"$prefix/out" || fail "--help ended with status $?"
grep -q "laid out $prefix/cam from $prefix/share/sensorctl/device as a camera" "$prefix/err" ||
  fail "the root was not laid out from the installed sample tree"
grep -q "scheme 1: enabled  08:00-18:00 (holds the time) <- in force" "$prefix/out" ||
  fail "the tour did not reach scheme 1"
grep -qx "brightness=40" "$prefix/out" || fail "the tour's last get"
! grep -q "$top" "$prefix/out" "$prefix/err" || fail "a build path in the output"
MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/sensorctl.1" 2>&1 >/dev/null |
  { ! grep .; } || fail "the man page does not render cleanly"
[ -f "$prefix/share/bash-completion/completions/sensorctl" ] || fail "no completion script"
echo "installed-tour: the installed sensorctl ran the tour on its own sample tree"
