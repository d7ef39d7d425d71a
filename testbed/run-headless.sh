#!/usr/bin/env bash
# Runs one command in a headless Windows test bed and stops everything it started:
#   - a private Xvfb at 1280x800x24 on a free display (Xvfb picks the number itself),
#   - a private copy of the template Wine prefix (mode switching off, see make-prefix.sh),
#     with its own wineserver,
#   - an ALSA default output that records into a raw PCM file instead of a sound card.
#
# Usage: run-headless.sh [--timeout SECONDS] [--sound FILE | --no-sound] [--keep DIR] -- COMMAND [ARGS...]
#   --timeout  the command is ended after this many seconds (default 600)
#   --sound    where the played PCM lands (default: a file in the bed's scratch folder)
#   --no-sound no usable output device at all (TESTBED_NO_SOUND=1 is set instead of TESTBED_SOUND_FILE)
#   --keep     scratch folder to use and keep afterwards (screenshots, logs); default: a temporary one
# Inside the command: DISPLAY, WINEPREFIX, TESTBED_DIR and TESTBED_SOUND_FILE are set.
# The exit status is the command's, or 124 when it ran out of time.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
timeout_s=600
sound_file=""
no_sound=""
keep_dir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --timeout) timeout_s=$2; shift 2 ;;
        --sound)   sound_file=$2; shift 2 ;;
        --no-sound) no_sound=1; shift ;;
        --keep)    keep_dir=$2; shift 2 ;;
        --)        shift; break ;;
        *)         break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--timeout S] [--sound FILE | --no-sound] [--keep DIR] -- COMMAND..." >&2; exit 2; }

template=${TESTBED_TEMPLATE_PREFIX:-"$HERE/../build/wineprefix-template"}
if [ -n "$keep_dir" ]; then
    mkdir -p "$keep_dir"; bed=$(cd "$keep_dir" && pwd)
else
    bed=$(mktemp -d /tmp/testbed.XXXXXX)
fi
[ -n "$sound_file" ] || sound_file="$bed/sound.raw"

xvfb_pid=""
cleanup() {
    local rc=$?
    trap - EXIT INT TERM
    if [ -d "$bed/prefix" ]; then
        WINEPREFIX="$bed/prefix" timeout 20 wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX="$bed/prefix" timeout 20 wineserver -w >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$xvfb_pid" 2>/dev/null || true
    fi
    if [ -z "$keep_dir" ]; then rm -rf "$bed"; else rm -rf "$bed/prefix"; fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The display: Xvfb writes the number it took to the pipe once it accepts clients.
exec {dfd}<> <(:)
Xvfb -displayfd "$dfd" -screen 0 1280x800x24 -nolisten tcp -noreset >"$bed/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    if read -r -t 0.1 -u "$dfd" display; then break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "run-headless: Xvfb did not start" >&2; cat "$bed/xvfb.log" >&2; exit 1; }
done
exec {dfd}<&-
[ -n "$display" ] || { echo "run-headless: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$display"

# The Wine prefix: a private copy, so parallel beds never share a wineserver.
[ -d "$template" ] || { echo "run-headless: no template prefix at $template (run make-prefix.sh)" >&2; exit 1; }
# The DLLs are hard links (Wine never writes them); the registry files are real copies.
cp -al "$template" "$bed/prefix"
for reg in "$bed"/prefix/*.reg; do cp --remove-destination "$template/$(basename "$reg")" "$reg"; done
rm -f "$bed/prefix/wineserver"
export WINEPREFIX="$bed/prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

# Sound: alsa-lib reads the device from the file named by ALSA's per-user config; the
# file sink records whatever the default PCM plays. Without sound the default is a card
# that does not exist, and Wine finds no output device.
export TESTBED_DIR="$bed"
if [ -n "$no_sound" ]; then
    export TESTBED_NO_SOUND=1
    cat > "$bed/asoundrc" <<ASOUND
pcm.!default { type hw card 99 }
ctl.!default { type hw card 99 }
ASOUND
else
    export TESTBED_SOUND_FILE="$sound_file"
    cat > "$bed/asoundrc" <<ASOUND
pcm.!default { type file slave.pcm "null" file "$sound_file" format "raw" }
ASOUND
    : > "$sound_file"
fi
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$bed/asoundrc"

wineserver -p >/dev/null 2>&1 || true
set +e
timeout --kill-after=10 "$timeout_s" "$@"
rc=$?
set -e
exit "$rc"
