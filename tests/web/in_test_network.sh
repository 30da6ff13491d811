#!/bin/sh
# Runs a command in new user and network namespaces with 192.0.2.1 added to
# their loopback device; exits 77 (skipped) with the reason where they cannot be made.
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: this machine makes no user and network namespaces (unshare -rn)"
  exit 77
fi
if ! command -v ip >/dev/null 2>&1; then
  echo "skipped: ip (iproute2) is not installed"
  exit 77
fi
exec unshare -rn sh -c 'ip link set lo up && ip addr add 192.0.2.1/32 dev lo && exec "$@"' sh "$@"
