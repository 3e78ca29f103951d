#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DVERLUME_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench
for bench in build-bench/bench/bench_*; do
    echo "== ${bench##*/}"
    "$bench"
done
echo "== bench_csv.sh"
bench/bench_csv.sh build-bench
