#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Safe to run again.
set -euo pipefail

packages=(cmake make g++ clang clang-format binutils libtinyxml-dev libgtest-dev libgmock-dev
          libbenchmark-dev pkg-config libcpp-httplib-dev nlohmann-json3-dev)
# The browser tests drive Debian's Chromium; where it cannot be installed they skip.
browser=(chromium chromium-driver python3-selenium fonts-liberation)

missing() {
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || echo "$p"
  done
}
mapfile -t need < <(missing "${packages[@]}")
mapfile -t need_browser < <(missing "${browser[@]}")
if [ ${#need[@]} -eq 0 ] && [ ${#need_browser[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  $sudo apt-get install -y -qq "${need[@]}"
fi
if [ ${#need_browser[@]} -gt 0 ]; then
  echo "setup: installing ${need_browser[*]} for the browser tests"
  $sudo apt-get install -y -qq --no-install-recommends "${need_browser[@]}" ||
    echo "setup: could not install ${need_browser[*]}; the browser tests will be skipped" >&2
fi
