#!/bin/sh
# Renders the README's pictures (docs/screenshots, docs/images) from a fixed collection in a
# real window under Xvfb, so that a changed screen shows in its picture. Builds the tool first.
#   scripts/readme-pictures.sh [build directory]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-pictures"}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERLUME_BUILD_BENCH=OFF
fi
cmake --build "$build" --target readme_pictures -j4
# A screen larger than the window, so that nothing clamps the window's size.
xvfb-run -a -s "-screen 0 1400x1000x24" "$build/tools/readme_pictures" "$root"
