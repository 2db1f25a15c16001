#!/usr/bin/env bash
# Installs the build into a fresh prefix and loads the installed plug-ins as hosts do: the
# element through GST_PLUGIN_PATH and the filter through FREI0R_PATH. Each must find the
# installed caption library from its own place, not the build tree's.
set -euo pipefail
build=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
element=$(find "$work/prefix" -path '*/gstreamer-1.0/libgsttextburn.so')
filter=$(find "$work/prefix" -path '*/frei0r-1/textburn.so')
[ -n "$element" ] && [ -n "$filter" ] || { echo "plug-ins not installed where hosts look" >&2; exit 1; }
libdir=$(dirname "$(dirname "$element")")
for plugin in "$element" "$filter"; do
  resolved=$(ldd "$plugin" | awk '/libtextburn-caption/ {print $3}')
  [ "$(realpath "$(dirname "$resolved")")" = "$(realpath "$libdir")" ] ||
    { echo "$plugin finds the caption library at '$resolved', not in $libdir" >&2; exit 1; }
done

export GST_PLUGIN_PATH=$(dirname "$element") GST_REGISTRY=$work/registry.bin
inspect=$(gst-inspect-1.0 textburn)
grep -q "text_sink" <<<"$inspect"
gst-launch-1.0 -q videotestsrc num-buffers=2 ! video/x-raw,format=I420,width=160,height=90 ! \
  textburn text=installed ! fakesink
FREI0R_PATH=$(dirname "$filter") ffmpeg -v error -f lavfi -i testsrc2=size=160x90 -frames:v 2 \
  -vf "format=rgba,frei0r=filter_name=textburn:filter_params=installed" -f null -
echo "install test passed"
