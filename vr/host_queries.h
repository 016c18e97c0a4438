// Host entry points of the front end beside the frame loop: the output
// layer's close hook and queries about the front end's state.
#pragma once
#include "core/types.h"

// The output layer's close hook: nothing is held there.
void pz31_out_close();
// 1 once the front end is up (window, GL and the session or desktop mode).
int pz31_host_active();
// A restart of the game asked by the host: never; restarts go through the
// menu.
int pz31_host_restart();
// Whether the front end was opened without a display: never, it always has
// a window.
int pz31_host_open_headless();
// The aim point on the picture (0..1 from the left and the top) and whether
// the aim is on it; the result is pz31_host_active().
int pz31_host_pointer(float* nx, float* ny, int* on_picture);
// The hook for a shot of the game: the recoil output already shows it.
void pz31_host_shot();
