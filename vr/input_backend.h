// The front end's input layer seen as an input backend: the neutral step, the
// replay switch, the aim point and a rumble on the weapon hand, with the
// hooks of that interface that have nothing to do here.
#pragma once
#include "core/types.h"

// Neutral game inputs (no trigger, pedal or pending shot; the word 0 unless
// inputs are replayed or scripted).
void pz31_input_neutral();
// Reads "VDL_REPLAY" and "VDL_PRESS" into the replay switch and returns it
// (1 while recorded or scripted inputs drive the game and the front end
// writes no inputs).
int pz31_input_init();
// The backend's current input page: there is only one.
int pz31_input_page();
// Hooks for an input event, a motor and the close of the backend: nothing
// to do, the headset's own loop reads the controllers.
void pz31_input_event(const void* event);
void pz31_input_motor(int motor, int level);
void pz31_input_close();
// The aim point on the picture (0..1 from the left and the top); the result
// is 1 when the aim is on the picture.
int pz31_input_aim(float* nx, float* ny);
// A haptic pulse on the weapon hand of strength 0..65535 (full amplitude at
// 65535) for the given milliseconds, sent only while the running session
// has focus.
void pz31_input_rumble(u16 strength, u32 duration_ms);
