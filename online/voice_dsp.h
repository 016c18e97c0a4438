// The voice DSP front end: an acoustic echo canceller (SpeexDSP) that removes
// what this machine itself played, and a noise suppressor (RNNoise, when the
// build has it) that also gives the speech probability of each frame. Both
// work on 10 ms frames of 480 samples at 48 kHz.
//
// The echo reference is what the game's sound output queued: each block is
// resampled from 88,200 Hz stereo to 48 kHz mono and stored in a ring under
// its play-out time on a 48 kHz timeline; each microphone frame looks up the
// reference samples of the same times. Two trackers smooth the measured times.
#pragma once
#include "core/types.h"

enum : int {
  VDSP_FRAME = 480,
  VDSP_FILTER = 12000,
  VDSP_RATE = 48000,
  VDSP_RING = 131072,
};

typedef void (*vdsp_sink)(const s16* samples, int count, float speech);

// Creates the canceller and the suppressor (once).
void vdsp_init();
// Clears the canceller, the suppressor, both timelines and the frame being
// collected (main thread, before the capture device opens).
void vdsp_reset();
void vdsp_set_options(bool echo, bool noise);
void vdsp_set_lock(void (*lock)(), void (*unlock)());
// Synthetic echo for testing: returns the delay in samples.
int vdsp_test_echo(float gain, int delay_ms);
// Main thread: a block of n stereo frames at 88,200 Hz played out at 48 kHz
// time t; gap is true when the output queue had run empty.
void vdsp_played(const s16* samples, int n, s64 t, bool gap);
// Capture thread: n microphone samples that end at 48 kHz time now;
// every complete cleaned frame goes to sink.
void vdsp_capture(const s16* samples, int n, s64 now, vdsp_sink sink);
// Whether the build has a noise suppressor.
bool vdsp_has_suppressor();
