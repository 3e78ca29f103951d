#!/usr/bin/env bash
# Installs what is needed, builds Verlume (Release) and makes its Debian package in build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --for-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DVERLUME_BUILD_TESTS=OFF -DVERLUME_BUILD_BENCH=OFF >/dev/null
cmake --build build-package
(cd build-package && cpack -G DEB)
ls build-package/verlume_*.deb
