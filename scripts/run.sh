#!/usr/bin/env bash
# Command one: builds everything and starts the program under Wine on your X display, from the run
# directory (the exe beside Data\, music\ and speech\mp3\). Without a display it runs in the headless
# test bed instead, for the given number of seconds (default 30).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ULVAR_BUILD_DIR:-"$ROOT/build"}

"$ROOT/scripts/build.sh"
"$ROOT/testbed/make-prefix.sh" "$BUILD/wineprefix-user"

cd "$BUILD/run"
if [ -n "${DISPLAY:-}" ]; then
    export WINEPREFIX="$BUILD/wineprefix-user" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Under set -e a failing exit code would end this script before it is kept.
    rc=0
    wine UlvarTerrain.exe || rc=$?
    wineserver -w
    exit $rc
else
    echo "No X display: running headless for ${1:-30} seconds." >&2
    rc=0
    TESTBED_TEMPLATE_PREFIX="$BUILD/wineprefix-user" \
        "$ROOT/testbed/run-headless.sh" --timeout "${1:-30}" -- wine UlvarTerrain.exe || rc=$?
    # Running until the time is up is the expected end of a headless run.
    [ "$rc" -eq 124 ] && { echo "Stopped after ${1:-30} seconds." >&2; rc=0; }
    exit $rc
fi
