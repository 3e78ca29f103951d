#!/usr/bin/env bash
# Installs what is needed, builds Verlume (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DVERLUME_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target verlume
exec build-release/src/verlume "$@"
