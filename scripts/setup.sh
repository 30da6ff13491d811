#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Safe to run again.
#   scripts/setup.sh [PACKAGE...]   also the given packages, without their recommended
#                                   extras; NAME:ARCH adds that architecture to dpkg
#                                   first (multiarch)
set -euo pipefail

packages=(cmake make g++ clang clang-format binutils libtinyxml-dev libgtest-dev libgmock-dev
          libbenchmark-dev)

# A name without an architecture means the machine's own; asked plainly, dpkg finds a
# package installed for two architectures ambiguous.
native=$(dpkg --print-architecture)
missing() {
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || dpkg -s "$p:$native" >/dev/null 2>&1 || echo "$p"
  done
}
mapfile -t missing_base < <(missing "${packages[@]}")
mapfile -t missing_extra < <(missing "$@")
if [ ${#missing_base[@]} -eq 0 ] && [ ${#missing_extra[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
for p in "${missing_extra[@]}"; do
  case "$p" in
    *:*) arch=${p##*:}
         dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch" ;;
  esac
done
echo "setup: installing ${missing_base[*]} ${missing_extra[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#missing_base[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq "${missing_base[@]}"
fi
if [ ${#missing_extra[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq --no-install-recommends "${missing_extra[@]}"
fi
