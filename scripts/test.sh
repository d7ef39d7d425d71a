#!/usr/bin/env bash
# Command two: builds everything and runs every test headless (unit tests, tests on the real device
# under Wine, and end-to-end runs of the program), each in its own test bed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ULVAR_BUILD_DIR:-"$ROOT/build"}

"$ROOT/scripts/build.sh"
cd "$BUILD"
# Each end-to-end run renders in software on every core, so only a few beds run side by side: more
# would starve each other's frames and make their waits run out.
jobs=$(( $(nproc) / 4 ))
[ "$jobs" -ge 2 ] || jobs=2
ctest --output-on-failure -j"$jobs" "$@"
