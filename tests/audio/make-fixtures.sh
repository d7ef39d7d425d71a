#!/usr/bin/env bash
# Makes the MP3 files the audio tests load, on the build machine, into the folder given:
# good files made by sox and lame, and bad ones made from them or by hand.
# Usage: make-fixtures.sh OUTDIR
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tone() { sox -n -r "$1" -c "$2" "$tmp/$3.wav" synth "$4" sine 440; }
mp3() { lame --quiet "$@"; }

# Good files. lame writes an info frame with its delay and padding unless -t is given.
tone 44100 2 stereo 1
mp3 --cbr -b 128 "$tmp/stereo.wav" tone.mp3
mp3 --cbr -b 128 --add-id3v2 --tt "Tone" --ta "Test" "$tmp/stereo.wav" tone_id3v2.mp3
mp3 --cbr -b 128 --id3v1-only --tt "Tone" --ta "Test" "$tmp/stereo.wav" tone_id3v1.mp3
mp3 --cbr -b 128 -t "$tmp/stereo.wav" tone_noinfo.mp3
mp3 -V 4 "$tmp/stereo.wav" tone_vbr.mp3
tone 22050 1 mono 1
mp3 --cbr -b 64 -m m "$tmp/mono.wav" mono22.mp3
# A quarter second holds 110 whole cycles of 440 Hz: cut exactly, the loop joins without a step.
tone 44100 2 loop 0.25
mp3 --cbr -b 128 "$tmp/loop.wav" loop.mp3
tone 44100 2 short 0.05
mp3 --cbr -b 128 "$tmp/short.wav" short.mp3

# Bad files.
: > empty.mp3
printf 'This is a text file that only has the name of an MP3 file.\n' > text.mp3
head -c 8000 tone.mp3 > truncated.mp3
head -c 40 tone.mp3 > header_only.mp3
# 1500 zero bytes over three frames and their headers, halfway through.
cp tone.mp3 corrupted.mp3
dd if=/dev/zero of=corrupted.mp3 bs=1 seek=6000 count=1500 conv=notrunc status=none
# An ID3v2 tag claiming 256 MB in front of a good file.
{ printf 'ID3\x04\x00\x00\x7f\x7f\x7f\x7f'; cat tone.mp3; } > id3_past_end.mp3
# Sync bits with a forbidden bit rate, layer I and a reserved version, again and again.
printf '\xff\xfb\xf0\x00\xff\xff\xff\xff\xff\xea\x90\x00%.0s' $(seq 1000) > bad_headers.mp3
# An encoder delay of 4095 samples in the info frame of a file that has fewer.
cp short.mp3 short_bad_delay.mp3
printf '\xff\xff\xff' | dd of=short_bad_delay.mp3 bs=1 seek=177 conv=notrunc status=none
# Larger than the library reads (sparse, so it costs no disk).
truncate -s 40M huge.mp3
# Over ten minutes of 8 kHz mono in a small file: one second 610 times over.
sox -n -r 8000 -c 1 "$tmp/low.wav" synth 1 sine 300
mp3 -t -b 8 "$tmp/low.wav" "$tmp/low.mp3"
cat $(printf "$tmp/low.mp3 %.0s" $(seq 610)) > too_long.mp3
