#pragma once
#include <string>

#include "Mp3Encoder.h"

// The background music: a loop of whole bars whose length is also a whole number of MP3 frames, so that
// the decoded file is exactly one loop long and the beat runs on evenly through the wrap.
const int MUSIC_SAMPLES_PER_BEAT = 23 * MP3_FRAME_SAMPLES;     // 26496: 99.9 beats a minute
const int MUSIC_BEATS_PER_BAR    = 4;
const int MUSIC_BARS             = 16;
const int MUSIC_LOOP_SAMPLES     = MUSIC_SAMPLES_PER_BEAT * MUSIC_BEATS_PER_BAR * MUSIC_BARS;   // 38.4 s

// Where an encoded sample lands in the decoded stream: LAME's 576 samples of priming plus the 529 of the
// decoder's synthesis filter. A stream of N samples takes N / 1152 frames (rounded up) plus one more.
const int MP3_DECODED_DELAY      = 576 + 529;

// One loop of the music as it should sound when played round and round: sample i is what plays at time i
// within the loop. It is quiet only around the wrap, where the decoded stream has its delay and padding.
CStereo SynthesiseMusic();

// The part of the loop to give the encoder so that its decoded stream is the loop itself, sample for
// sample: the delay at the front and the padding at the back fall on the loop's quiet wrap.
CStereo MusicForEncoder(const CStereo &Loop);

bool WriteMusic(const std::string &strPath);
