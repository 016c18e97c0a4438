// Services of neighbouring layers that the front end calls and that have no
// header of their own yet: the online session, the sound output's volume,
// the board renderer's texture filter and the headset layer's outputs.
#pragma once
#include "core/types.h"

// Online session layer.
bool vdl_online_session();             // linked with a partner
int vdl_online_startup_left();         // frames left of the start-up skip window
void vdl_online_startup_skipping();    // the skip has begun: clear its toast
void vdl_online_set_startup_skip(int on);
void vdl_online_restart_game();        // RESTART GAME, coins kept

// Sound output: game volume in percent, 0 mutes.
void vdl_audio_volume(int percent);
// Board renderer: palette-aware bilinear filtering on (non-zero) or nearest.
void vdl_gl_set_filter(int on);

// Headset layer: a short recoil pulse on a hand (0 left, 1 right) while the
// session runs; stopping the output on a hand; the CPU performance level
// (boost while skipping the start-up, else sustained high).
void xr_haptic_pulse(u32 hand);
void xr_haptic_stop(u32 hand);
void xr_set_performance(int boost);
