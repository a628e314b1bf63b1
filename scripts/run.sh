#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
#
#   bash scripts/run.sh            with an emulated ZR907B logger plugged in (zr907-sim): a day of
#                                  samples at one a minute, sent at the real line speed. Press
#                                  Connect, then DownLoad.
#   bash scripts/run.sh --no-sim   against the loggers really attached (CP210x bridges); the user
#                                  needs access to the serial devices (the dialout group).
#
# Build folder: build/, or $BUILD_DIR when set (the program is build/bin/ZR907ABC, beside its SystemIni/ folder; saved
# data sets go to build/bin/data/). The emulator is stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."

simulate=1
case "${1:-}" in
--no-sim) simulate=0 ;;
"") ;;
*)
    echo "usage: bash scripts/run.sh [--no-sim]" >&2
    exit 2
    ;;
esac

bash scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR907_BUILD_GUI=ON
cmake --build "$build" -j"$(nproc)" --target ZR907ABC zr907-sim zr907_lang zr907_help

if [ "$simulate" -eq 0 ]; then
    exec "$build/bin/ZR907ABC"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zr907-run.XXXXXX")
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

link="$work/zr907-sim"
"$build/bin/zr907-sim" --model B --name Lab1 --interval 60 --samples 1440 --link "$link" --die-with-parent \
    </dev/null >"$work/sim.out" &
sim_pid=$!

# The emulator prints "LINK <path>" once its device node is ready.
for _ in $(seq 150); do
    grep -q '^LINK ' "$work/sim.out" 2>/dev/null && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^LINK ' "$work/sim.out" 2>/dev/null; then
    echo "run.sh: the logger emulator did not start" >&2
    exit 1
fi
echo "run.sh: emulated ZR907B logger \"Lab1\" on $link (press Connect, then DownLoad)"

status=0
ZR907_EXTRA_BRIDGES="$link" "$build/bin/ZR907ABC" || status=$?
exit "$status"
