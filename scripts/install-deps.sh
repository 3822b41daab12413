#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, and any packages named as arguments; does
# nothing when they are present.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev
          libsodium-dev libgit2-dev libgtest-dev libbenchmark-dev fonts-dejavu-core fonts-liberation chromium scdoc
          libreoffice-calc-nogui "$@")
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
