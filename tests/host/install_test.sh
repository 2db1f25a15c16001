#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the example host once with find_package and
# once with pkg-config, runs both, and runs the installed program, which must find the
# installed library from its own place.
set -euo pipefail
build=$1 example=$2 cmake=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
"$cmake" -S "$example" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
"$cmake" --build "$work/cmake-build" >/dev/null
"$work/cmake-build/example_host" | grep -qx "painted: 1"

pc=$(find "$work/prefix" -name textburn.pc)
export PKG_CONFIG_PATH=$(dirname "$pc")
# Exactly the README's line: the library is found at run time with nothing else set.
c++ -std=c++17 -o "$work/pc_host" "$example/main.cpp" $(pkg-config --cflags --libs textburn)
env -u LD_LIBRARY_PATH "$work/pc_host" | grep -qx "painted: 1"

(cd "$work" && "$work/prefix/bin/textburn" demo out.bmp >/dev/null && test -s out.bmp)
echo "install test passed"
