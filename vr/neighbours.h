// Services of neighbouring layers that the front end calls: the online
// session, the sound output's volume, the board renderer's texture filter,
// and the headset layer's outputs (declared here until that layer has a
// header of its own).
#pragma once
#include "core/types.h"
#include "online/session.h"
#include "sound/audio_out.h"
#include "video/gl_renderer.h"

// Headset layer: a short recoil pulse on a hand (0 left, 1 right) while the
// session runs; stopping the output on a hand; the CPU performance level
// (boost while skipping the start-up, else sustained high).
void xr_haptic_pulse(u32 hand);
// A pulse of the given amplitude (0..1) and length on a hand while the
// session runs.
void xr_haptic_vibrate(u32 hand, float amplitude, s64 duration_ns);
void xr_haptic_stop(u32 hand);
void xr_set_performance(int boost);
