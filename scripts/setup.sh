#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Safe to run again,
# and it touches the network only when something is missing.
#   scripts/setup.sh [PACKAGE...]        also the given packages; NAME:ARCH adds that
#                                        architecture to dpkg first (multiarch)
#   scripts/setup.sh --run [PACKAGE...]  only what building and running sensorctl need
set -euo pipefail

run_packages=(cmake make g++ pkg-config libtinyxml-dev libedit-dev nlohmann-json3-dev)
test_packages=(clang clang-format binutils libgtest-dev libgmock-dev libbenchmark-dev tmux)
if [ "${1:-}" = "--run" ]; then
  shift
  packages=("${run_packages[@]}" "$@")
else
  packages=("${run_packages[@]}" "${test_packages[@]}" "$@")
fi

# With a foreign architecture's copy also installed (armhf TinyXML), a bare
# name is ambiguous to dpkg: ask for the native one, or the single copy of an
# architecture-independent package.
native=$(dpkg --print-architecture)
installed() {
  local name=$1
  case "$name" in
    *:*) ;;
    *) if dpkg-query -W -f='${Status}' "$name:$native" 2>/dev/null | grep -q "ok installed"; then
         return 0
       fi ;;
  esac
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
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
