// The game's inputs as the front end leaves them for the I/O board each frame,
// and the I/O board's analog channels. The frame step overwrites them for
// scripted inputs and replay.
#pragma once
#include "core/types.h"

enum : u16 { IN_COIN = 0x01, IN_TEST = 0x08, IN_TRIGGER = 0x10, IN_PEDAL = 0x20 };

extern u16 vdl_inputs;
extern u16 g_pz31_gun_x, g_pz31_gun_y;
extern u8 g_pz31_gun_off;
extern u16 vdl_analog_in[8];

// An input layout: the hook through which a port hands its switch word to the
// board. This game's layout and a sibling port's; both hooks store the word
// into `vdl_inputs`.
struct input_game {
  void (*send_inputs)(u16 bits);
};
void vdl_send_inputs(u16 bits);
void wx_send_inputs(u16 bits);
extern const input_game vdl_input_game;
extern const input_game wx_input_game;
