#!/usr/bin/env bash
# Builds the Debian package: <build>/zr907_<version>_<architecture>.deb.
# Usage: bash scripts/package.sh [build-folder]        (default build/)
# Install it with: sudo apt install ./build/zr907_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# dpkg-dev: dpkg-shlibdeps, which CPack asks for the libraries the programs need.
bash scripts/deps.sh dpkg-dev file
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR907_BUILD_GUI=ON
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/zr907_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/zr907_*.deb
