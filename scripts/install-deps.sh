#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing. The help needs Qt's help
# library and its compiler (qt6-tools-dev, qt6-documentation-tools, libqt6help6 with its SQLite driver), the
# manual is opened through the desktop's xdg-open (xdg-utils).
set -euo pipefail
packages=(cmake ninja-build g++ clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-multimedia-dev libgl-dev poppler-utils fonts-dejavu-core valgrind
          xvfb openbox x11-utils xdotool
          qt6-tools-dev qt6-documentation-tools libqt6help6 libqt6sql6-sqlite xdg-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
