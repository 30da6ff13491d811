#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Safe to run again.
#   scripts/setup.sh [PACKAGE...]   also the given packages; NAME:ARCH adds that
#                                   architecture to dpkg first (multiarch)
set -euo pipefail

packages=(cmake make g++ clang clang-format binutils libtinyxml-dev libgtest-dev libgmock-dev
          libbenchmark-dev "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
for p in "${missing[@]}"; do
  case "$p" in
    *:*) arch=${p##*:}
         dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch" ;;
  esac
done
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
