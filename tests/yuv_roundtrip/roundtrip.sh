#!/usr/bin/env bash
# roundtrip.sh PAINTER COMPARE WORKDIR
# ffmpeg encodes an H.264 clip of its test pattern and decodes it to yuv420p and yuv420p10le
# raw frames; PAINTER paints frames 10 to 19 of each; COMPARE checks that every other frame is
# the decoded source byte for byte and that the painted ones changed only within the caption.
set -euo pipefail
painter=$1
compare=$2
work=$3
size=640x360
frames=30
command -v ffmpeg >/dev/null || { echo "roundtrip: ffmpeg is missing (tools/install-deps installs it)" >&2; exit 1; }
mkdir -p "$work"
ff() { ffmpeg -hide_banner -nostdin -loglevel error -y "$@"; }
ff -f lavfi -i "testsrc2=size=${size}:rate=25" -frames:v "$frames" -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p "$work/clip.mp4"
for fmt in yuv420p yuv420p10le; do
  ff -i "$work/clip.mp4" -f rawvideo -pix_fmt "$fmt" "$work/source-$fmt.raw"
  "$painter" "$fmt" "${size%x*}" "${size#*x}" 10 19 "$work/source-$fmt.raw" \
    "$work/painted-$fmt.raw" > "$work/extents-$fmt.txt"
  python3 "$compare" "$fmt" "${size%x*}" "${size#*x}" "$work/source-$fmt.raw" \
    "$work/painted-$fmt.raw" "$work/extents-$fmt.txt"
done
