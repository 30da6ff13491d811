#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine. Safe to run again,
# and it touches the network only when something is missing.
#   scripts/setup.sh [PACKAGE...]        also the given packages, without the extras they
#                                        recommend; NAME:ARCH adds that architecture to
#                                        dpkg first (multiarch)
#   scripts/setup.sh --run [PACKAGE...]  only what building and running sensorctl need
set -euo pipefail

run_packages=(cmake make g++ pkg-config libtinyxml-dev libedit-dev nlohmann-json3-dev
              libmicrohttpd-dev libpugixml-dev libssl-dev libturbojpeg0-dev)
# The RTSP streams: GStreamer's RTSP server, appsrc (base), rtph264pay (good), x264enc (ugly).
# Without recommends, for the native build only (the armhf build serves no stream): with
# ffmpeg, 209 packages, about 310 MB, about 25 s on a fast mirror.
stream_packages=(libgstrtspserver-1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                 gstreamer1.0-plugins-ugly)
test_packages=(clang clang-format clang-tidy binutils libgtest-dev libgmock-dev libbenchmark-dev
               libcpp-httplib-dev tmux
               python3-jsonschema man-db groff-base iproute2 ffmpeg
               python3-zeep python3-requests python3-xmlschema libxml2-utils)
# The browser tests drive Debian's Chromium; where it cannot be installed they skip.
# The CJK font draws the Chinese texts; npm brings axe-core for the accessibility
# checks, and the ONVIF client tests run under Node: Debian's are installed only
# where none is found (a Node.js from elsewhere may carry its own npm).
browser_packages=(chromium chromium-driver python3-selenium fonts-liberation fonts-wqy-microhei)
command -v node >/dev/null 2>&1 || browser_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || browser_packages+=(npm)
browser=()
streams=()
if [ "${1:-}" = "--run" ]; then
  shift
  packages=("${run_packages[@]}")
  streams=("${stream_packages[@]}")
else
  packages=("${run_packages[@]}" "${test_packages[@]}")
  streams=("${stream_packages[@]}")
  browser=("${browser_packages[@]}")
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
missing_extra=()
for p in "$@"; do
  installed "$p" || missing_extra+=("$p")
done
missing_streams=()
for p in "${streams[@]}"; do
  installed "$p" || missing_streams+=("$p")
done
missing_browser=()
for p in "${browser[@]}"; do
  installed "$p" || missing_browser+=("$p")
done
# axe-core at the version tests/web/axe/package-lock.json names, where npm is to be had.
axe_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/web/axe"
install_axe() {
  if [ ${#browser[@]} -gt 0 ] && [ ! -f "$axe_dir/node_modules/axe-core/axe.min.js" ] &&
     command -v npm >/dev/null; then
    echo "setup: installing axe-core for the browser tests"
    (cd "$axe_dir" && npm ci --no-audit --no-fund --silent) ||
      echo "setup: could not install axe-core; the accessibility check will be skipped" >&2
  fi
}

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_extra[@]} -eq 0 ] && [ ${#missing_streams[@]} -eq 0 ] &&
   [ ${#missing_browser[@]} -eq 0 ]; then
  install_axe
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
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get install -y -qq "${missing[@]}"
fi
# Without recommends: qemu-user's would register it with the kernel for every ARM program.
if [ ${#missing_extra[@]} -gt 0 ]; then
  echo "setup: installing ${missing_extra[*]}"
  $sudo apt-get install -y -qq --no-install-recommends "${missing_extra[@]}"
fi
if [ ${#missing_streams[@]} -gt 0 ]; then
  echo "setup: installing ${missing_streams[*]} for the RTSP streams"
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing_streams[@]}"
fi
if [ ${#missing_browser[@]} -gt 0 ]; then
  echo "setup: installing ${missing_browser[*]} for the browser tests"
  $sudo apt-get install -y -qq --no-install-recommends "${missing_browser[@]}" ||
    echo "setup: could not install ${missing_browser[*]}; the browser tests will be skipped" >&2
fi
install_axe
