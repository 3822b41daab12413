#!/usr/bin/env bash
# Builds the Debian package build-pkg/quorvane_<version>_<arch>.deb: an optimised build without
# tests, benchmarks or sanitizers, compiled with Debian's hardening flags, stripped by CPack.
# The build folder is kept between runs (and ccache is used where installed), so a second run
# costs little.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh dpkg-dev file
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
# The flags Debian builds its own packages with (lintian checks the binaries for them).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DQRV_BUILD_TESTS=OFF -DQRV_BUILD_BENCH=OFF -DQRV_SANITIZE=OFF -DQRV_BUILD_FUZZ=OFF \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-pkg
rm -f build-pkg/quorvane_*.deb
(cd build-pkg && cpack -G DEB >/dev/null)
deb=$(ls build-pkg/quorvane_*.deb)
echo "Built $deb"
