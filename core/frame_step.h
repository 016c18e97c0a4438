// The per-frame step at the start of every vertical blank: scripted inputs,
// diagnostic dumps, the renderer hand-off, the front end's frame, backup
// autosave, input recording or replay, the GPU gate and screenshots.
#pragma once
#include "core/types.h"

void vdl_on_vblank(u32 frame);
void vdl_window_frame();
// Window mode's normal end taken outside the frame step (a stop signal): the
// same shutdown as when the front end quits. Returns when no window is open.
void vdl_window_normal_end();
void vdl_out_poll(u8 latch);
void vdl_subs_frame(u32 frame);
