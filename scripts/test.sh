#!/usr/bin/env bash
# Command two: builds everything and runs every test headless (unit tests, tests on the real device
# under Wine, and end-to-end runs of the program), each in its own test bed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ULVAR_BUILD_DIR:-"$ROOT/build"}

"$ROOT/scripts/build.sh"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
