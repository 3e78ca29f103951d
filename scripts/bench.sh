#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints their figures. The screen benchmarks draw the real
# window: without a display they run on a virtual one (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --with-display --for-bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DVERLUME_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench
display=()
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    display=(xvfb-run -a -s "-screen 0 1200x800x24")
fi
for bench in build-bench/bench/bench_*; do
    [[ -f $bench && -x $bench ]] || continue # the build's own folders share the prefix
    echo "== ${bench##*/}"
    "${display[@]}" "$bench"
done
echo "== bench_csv.sh"
bench/bench_csv.sh build-bench
echo "== bench_library_import.sh"
bench/bench_library_import.sh build-bench
