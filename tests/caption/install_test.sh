#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the C test against the installed caption
# library with pkg-config and with the CMake package, and runs both.
set -euo pipefail
build=$1 source=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
pc=$(find "$work/prefix" -name textburn-caption.pc)
export PKG_CONFIG_PATH=$(dirname "$pc")
cc -std=c99 -Wall -Wextra -Werror -o "$work/pc_test" "$source" \
  $(pkg-config --cflags --libs textburn-caption)
"$work/pc_test" >/dev/null

mkdir "$work/project"
cp "$source" "$work/project/main.c"
cat > "$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(caption_host C)
find_package(textburn-caption REQUIRED)
add_executable(caption_host main.c)
target_link_libraries(caption_host PRIVATE textburn::caption)
CMAKE
"$cmake" -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
"$cmake" --build "$work/project/build" >/dev/null
"$work/project/build/caption_host" >/dev/null
echo "caption install test passed"
