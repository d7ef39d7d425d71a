#!/usr/bin/env bash
# Makes the template Wine prefix that every test bed copies: 32-bit, no Mono or Gecko prompts, and
# Wine's display-mode switching off, and no crash dialog. On a headless X server Wine crashes on every mode change it
# tries, and without these values it reports Xvfb's mode at 0 Hz, which our display-mode policy
# rejects; with them it reports the desktop's one mode at 60 Hz and never switches.
# Usage: make-prefix.sh PREFIX   (does nothing when PREFIX is already complete)
set -euo pipefail
prefix=$1
[ -f "$prefix/.testbed-ready" ] && exit 0
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"

export WINEPREFIX
WINEPREFIX=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# wineboot may open windows: give it a display of its own.
exec {dfd}<> <(:)
Xvfb -displayfd "$dfd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true' EXIT
read -r -t 20 -u "$dfd" display
export DISPLAY=":$display"

timeout 180 wineboot -i
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f >/dev/null
# A program that crashes ends at once with a backtrace on its standard error, instead of waiting behind
# Wine's crash dialog until the test's time runs out.
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
# Wine keeps serving the modes it read at boot until its server restarts.
timeout 30 wineserver -k || true
timeout 30 wineserver -w || true
touch "$WINEPREFIX/.testbed-ready"
