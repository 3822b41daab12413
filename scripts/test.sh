#!/usr/bin/env bash
# Builds every target with the address and undefined-behaviour sanitizers and runs all tests
# headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh locales poppler-utils
# The Debian package's test: a real X server for the window, the validators, the MIME tools.
./scripts/install-deps.sh groff-base lintian xvfb xdotool x11-utils desktop-file-utils appstream \
    shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
# git for the merge-driver test; a window manager and the accessibility bus for the
# screen-reader test.
./scripts/install-deps.sh git openbox at-spi2-core python3-pyatspi dbus-x11
# The number tests need one locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRV_SANITIZE=ON >/dev/null
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
(cd build-test && ctest --output-on-failure --no-tests=error --timeout 600 -j2)
# The Debian package, built optimised into build-pkg/, installed, used and removed again.
./scripts/package.sh
./tests/package/test_package.sh
# With clang at hand, every fuzz harness also runs for a short while on its corpus
# (QRV_FUZZ_SECONDS per harness, 0 to skip).
if command -v clang++ >/dev/null || command -v clang++-14 >/dev/null; then
    ./scripts/fuzz.sh "${QRV_FUZZ_SECONDS:-30}"
fi
