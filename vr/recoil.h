// Recoil, muzzle flash, tracer and haptic pulse of a shot: the board's recoil
// output starts them, and every headset frame computes their values from the
// time since the shot.
#pragma once
#include "core/types.h"

// This frame's effect values, each 0..1.
struct recoil_values {
  float kick;    // the gun's recoil
  float flash;   // the muzzle flash
  float tracer;  // the tracer line's intensity
};
// The values at time now (milliseconds, the clock of fe_svc.ticks_ms).
recoil_values recoil_frame(u64 now);
