#!/usr/bin/env bash
# Builds Quorvane (optimised) and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Quorvane is built, but there is no display to show its window on."
    echo "Start it on a virtual display:  xvfb-run -a build/bin/quorvane"
    echo "or use the command-line tool:   build/bin/quorvane-cli --help"
    exit 0
fi
exec build/bin/quorvane "$@"
