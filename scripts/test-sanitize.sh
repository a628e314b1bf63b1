#!/usr/bin/env bash
# The non-GUI tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: bash scripts/test-sanitize.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}

bash scripts/deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZR907_SANITIZE=ON -DZR907_BUILD_GUI=OFF -DZR907_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
cd "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j"$(nproc)" -LE gui
