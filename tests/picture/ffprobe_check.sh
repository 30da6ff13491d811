#!/usr/bin/env bash
# A snapshot and a short stream read by Debian's ffprobe, an independent
# reader: valid JPEG and multipart JPEG of the sizes asked for.
#   ffprobe_check.sh WORKDIR SENSORCTL
set -euo pipefail
work=$1 sensorctl=$2
if ! command -v ffprobe >/dev/null 2>&1; then
  echo "SKIP: ffprobe is not installed (scripts/setup.sh installs Debian's ffmpeg)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
# WIDTHxHEIGHT of the first video stream, then the frames it read.
probe() { ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height \
            -of csv=p=0 "$@"; }

"$sensorctl" --root "$work/root" --fresh --clock 12:00 snapshot "$work/shot.jpg" 320x180 >/dev/null
[ "$(probe "$work/shot.jpg")" = "mjpeg,320,180" ] || fail "snapshot: $(probe "$work/shot.jpg")"

"$sensorctl" --root "$work/root" serve --port 0 >"$work/url" 2>"$work/serve.err" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 300); do
  [ -s "$work/url" ] && break
  kill -0 $server 2>/dev/null || fail "serve ended: $(cat "$work/serve.err")"
  sleep 0.1
done
url=$(head -1 "$work/url")
[ -n "$url" ] || fail "serve printed no address"

got=$(probe "${url}api/snapshot.jpg")
[ "$got" = "mjpeg,1280,720" ] || fail "GET /api/snapshot.jpg: $got"
# Five frames of the stream, then ffprobe hangs up.
got=$(timeout 60 ffprobe -v error -f mpjpeg -read_intervals "%+#5" -count_frames \
        -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 \
        "${url}api/stream.mjpeg?width=320&height=180&fps=10")
[ "$got" = "mjpeg,320,180,5" ] || fail "GET /api/stream.mjpeg: $got"
echo "snapshot and stream read as JPEG of their sizes"
