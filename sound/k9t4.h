// The board's 32-voice PCM sound chip: 8-bit linear, mu-law or noise samples
// from the 16 MB wave ROM with pitch, looping, volume ramps and four outputs
// (front and rear, left and right), each voice on one of three buses (music,
// effects, speech) with its own gain. The sound CPU reaches it through a
// window of 16-bit registers; it is caught up to the main CPU's time in
// blocks of at most 256 samples at 88,200 Hz, which go to the audio output.
#pragma once
#include "core/types.h"

enum : u16 {
  K9T4_BUSY = 0x8000,
  K9T4_KEY_ON = 0x4000,
  K9T4_KEY_OFF = 0x2000,
  K9T4_LOOP_PASSED = 0x0800,
  K9T4_INV_RL = 0x0200,
  K9T4_INV_FL = 0x0100,
  K9T4_INV_FR = 0x0080,  // also inverts rear-right
  K9T4_BACKWARDS = 0x0040,
  K9T4_LINK = 0x0020,
  K9T4_NOISE = 0x0010,
  K9T4_MULAW = 0x0008,
  K9T4_NO_INTERP = 0x0004,
  K9T4_LOOP = 0x0002,
  K9T4_REVERSE = 0x0001,
};

// Register word indexes of the window.
enum : u32 {
  K9T4_VOICE_REGS = 256,  // voice v register r at v * 8 + r
  K9T4_CONTROL = 0x200,
  K9T4_KEY_STROBE = 0x202,
  K9T4_BLOCK = 256,  // most frames generated in one go
};

struct k9t4_voice {
  u32 position;   // bits 16-23 bank, bits 0-15 address
  u32 phase;      // pitch accumulator (16 bits used)
  s16 sample;     // the current sample
  s16 previous;   // the sample before it
  u16 vol_front;  // register 0: front-left target (high byte), front-right (low)
  u16 vol_rear;   // register 1: rear-left, rear-right
  u8 cur[4];      // current volumes FL, FR, RL, RR, moving toward the targets
  u16 frequency;  // register 2: phase step per output sample
  u16 flags;      // register 3
  u16 bank;       // register 4: low byte = wave ROM bank at key-on
  u16 start;      // register 5: start address; next bank in linked looping
  u16 end;        // register 6
  u16 loop;       // register 7
  u8 speech;      // keyed on from a bank in the speech bank range
};

struct k9t4 {
  k9t4_voice voices[32];
  s16 mulaw[256];
  u16 noise;
  u16 control;  // stored only
  const u8* wave;
  u32 wave_size;
};

// The board's chip, programmed by the sound CPU.
extern k9t4 g_k9t4;

// Mix settings (audio output sets them from the environment and the game
// descriptor).
extern s32 g_k9t4_gain_music, g_k9t4_gain_fx, g_k9t4_gain_voice;  // percent
extern u32 g_k9t4_music_mask;                                     // voices on the music bus
extern u32 g_k9t4_speech_mask;                                    // voices on the speech bus
extern u32 g_k9t4_speech_bank_lo, g_k9t4_speech_bank_hi;          // banks that make a voice speech
extern u64 k9t4_done;                                             // samples generated since power-on

void k9t4_init(k9t4* chip, const u8* wave, u32 size);
void k9t4_reset(k9t4* chip);
u16 k9t4_read(const k9t4* chip, u32 index);
// register := (value AND mask) OR (register AND NOT mask); the key strobe
// acts only on full-word writes.
void k9t4_write(k9t4* chip, u32 index, u16 value, u16 mask);
// n sample frames of four channels (FL, FR, RL, RR) into out[4 * n].
void k9t4_generate(k9t4* chip, s16* out, int n);
// Generates the board chip's samples due up to the time the sub-CPUs are
// being run to and passes them to the audio output.
void k9t4_catch_up();
// The same once a whole block is due; the samples before it wait for the next
// access of the chip, the next block or the end of the run. The chip changes
// only by those accesses, so the samples come out the same.
void k9t4_catch_up_blocks();
