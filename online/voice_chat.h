// Voice chat: the microphone at 48 kHz mono (through SDL's capture callback),
// cleaned by the voice DSP front end, a voice gate, Opus in 20 ms chunks sent
// in the voice block of the link frame, and on the receiving side a jitter
// buffer with forward error correction and loss concealment, a 48 kHz
// playback ring and the mix into the 88,200 Hz game output.
//
// Voice block (little-endian), written at the end of the link frame's
// packet area:
//   +0 "VC", +2 size minus 4, +4 talking, +5 sequence of the first chunk,
//   +7 chunk count k (0-4), +8 k chunks: length (1-160), Opus bytes.
// Everything runs on the main thread except the capture path.
#pragma once
#include "core/types.h"

enum : int {
  VOICE_CHUNK = 960,        // samples of one 20 ms chunk at 48 kHz
  VOICE_CHUNK_BYTES = 160,  // Opus bytes at most
  VOICE_BLOCK_MIN = 8,
};

struct voice_status {
  u8 active;
  u8 microphone;  // capture device open or test input in use
  u8 talking;
  u8 partner_talking;    // a chunk arrived less than 300 ms ago
  u8 partner_has_voice;  // a voice block arrived less than 3,000 ms ago
  u8 no_microphone;
  u8 push_to_talk;
  s32 level;
  s32 partner_level;
  u32 sent, received, concealed;
};

void vdl_voice_init();
void vdl_voice_set_enabled(bool on);
void vdl_voice_set_muted(bool on);
void vdl_voice_set_push_to_talk(bool on);
void vdl_voice_talk_key(bool held);
void vdl_voice_set_volume(int percent);
void vdl_voice_set_active(bool on);
void vdl_voice_tick();
int vdl_voice_wanted_bytes();
int vdl_voice_pack(u8* buffer, int room);
// Reads a voice block from the partner; anything malformed is ignored.
int vdl_voice_unpack(const u8* data, int room);
void vdl_voice_get_status(voice_status* s);
void vdl_voice_test_output(const char* path);
// Microphone samples (SDL's capture thread, or the test input).
void vdl_voice_capture(const s16* samples, int count);
