#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, the archive's cases
# also against a throwaway PostgreSQL server started for the run and stopped at its end.
# Usage: bash scripts/test.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR907_BUILD_GUI=ON -DZR907_BUILD_BENCH=ON
cmake --build "$build" -j"$(nproc)"

# The trap runs after the cd into the build folder: it names the script by its full path.
pg_script=$(pwd)/scripts/pg-test-server.sh
pg_dir=$(mktemp -d /tmp/zr907-pg.XXXXXX)
trap 'bash "$pg_script" stop "$pg_dir"' EXIT
ZR907_TEST_POSTGRES=$(bash "$pg_script" start "$pg_dir")
# The PostgreSQL cases fail rather than skip if the server is missing.
export ZR907_TEST_POSTGRES ZR907_REQUIRE_POSTGRES=1

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
