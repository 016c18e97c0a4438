// The sound leaving the system: the PCM chip's four-channel blocks folded to
// stereo at 88,200 Hz, the game volume applied, the voice chat mixed in, and
// the result queued on the SDL audio device (queue mode, open loop: blocks
// are dropped when the device falls behind) and optionally captured to a WAV
// file ("VDL_WAV").
#pragma once
#include "core/types.h"

// Opens the default playback device (once); logs and stays silent on failure.
void vdl_audio_open();
// Game volume in percent (0-100; values outside are clamped).
void vdl_audio_volume(int percent);
// Takes n (at most 256) frames of four channels (FL, FR, RL, RR).
void vdl_audio_push(const s16* frames, int n);
// Finishes the capture file (also registered to run at exit).
void wav_close();

// The device queue the output uses: SDL's by default; tests put their own in
// to see what is queued at a given fill.
struct audio_services {
  u32 (*queued_bytes)(u32 dev);
  int (*queue)(u32 dev, const void* data, u32 bytes);
};
extern audio_services audio_svc;
audio_services audio_services_default();

// Returns the output to its power-on state: finishes a capture, closes the
// device, and reads the settings again at the next use (tests).
void vdl_audio_forget();
// Stereo frames written to the capture so far.
u32 vdl_audio_wav_frames();
