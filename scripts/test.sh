#!/usr/bin/env bash
# Builds every target with the address and undefined-behaviour sanitizers and runs all tests
# headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRV_SANITIZE=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
cd build-test && ctest --output-on-failure --no-tests=error --timeout 600 -j2
