#!/usr/bin/env bash
# Builds every target with the address and undefined-behaviour sanitizers and runs all tests
# headless, builds, installs and tests the Debian package, and fuzzes each harness for a while.
# Ends by printing how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_names=()
stage_seconds=()
current=""
current_start=$SECONDS
report_times() {
    local status=$? i
    [ -n "$current" ] && { stage_names+=("$current (failed)"); stage_seconds+=($((SECONDS - current_start))); }
    echo
    echo "== time per stage"
    for i in "${!stage_names[@]}"; do
        printf '   %-34s %5d s\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
    done
    printf '   %-34s %5d s\n' "all" "$SECONDS"
    return $status
}
trap report_times EXIT
stage() {
    current=$1
    current_start=$SECONDS
    shift
    "$@"
    stage_names+=("$current")
    stage_seconds+=($((SECONDS - current_start)))
    current=""
}

install_packages() {
    ./scripts/install-deps.sh locales poppler-utils
    # The Debian package's test: a real X server for the window, the validators, the MIME tools.
    ./scripts/install-deps.sh groff-base lintian xvfb xdotool x11-utils desktop-file-utils appstream \
        shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
    # git for the merge-driver test; a window manager and the accessibility bus for the
    # screen-reader test.
    ./scripts/install-deps.sh git openbox at-spi2-core python3-pyatspi dbus-x11
    # The number tests need one locale with a decimal comma.
    if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
        local sudo_cmd=""
        [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
        $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8
    fi
}

build_tests() {
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B build-test -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DQRV_SANITIZE=ON >/dev/null
    cmake --build build-test
}

run_tests() {
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=detect_leaks=1
    (cd build-test && ctest --output-on-failure --no-tests=error --timeout 600 -j2)
}

stage "packages" install_packages
stage "build (sanitizers)" build_tests
stage "tests" run_tests
# The Debian package, built optimised into build-pkg/, installed, used and removed again.
stage "package build" ./scripts/package.sh
stage "package test" ./tests/package/test_package.sh
# With clang at hand, every fuzz harness also runs for a short while on its corpus
# (QRV_FUZZ_SECONDS per harness, 0 to skip).
if command -v clang++ >/dev/null || command -v clang++-14 >/dev/null; then
    stage "fuzzing" ./scripts/fuzz.sh "${QRV_FUZZ_SECONDS:-30}"
fi
