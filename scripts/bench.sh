#!/usr/bin/env bash
# Builds everything and runs the frame benchmark in the headless test bed from the run directory, where
# the program finds its data; prints its figures. Usage: bench.sh [FRAMES]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ULVAR_BUILD_DIR:-"$ROOT/build"}

"$ROOT/scripts/build.sh"
"$ROOT/testbed/make-prefix.sh" "$BUILD/wineprefix-template"

cd "$BUILD/run"
TESTBED_TEMPLATE_PREFIX="$BUILD/wineprefix-template" \
    "$ROOT/testbed/run-headless.sh" --timeout 600 -- wine "$BUILD/tests/bench/frame_bench.exe" "$@"
