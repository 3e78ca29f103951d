#!/usr/bin/env bash
# Installs what is needed, builds Verlume with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DVERLUME_SANITIZE=ON -DVERLUME_BUILD_BENCH=OFF >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)"
