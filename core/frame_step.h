// The per-frame step at the start of every vertical blank: scripted inputs,
// diagnostic dumps, the renderer hand-off, the front end's frame, backup
// autosave, input recording or replay, the GPU gate and screenshots.
#pragma once
#include "core/types.h"

void vdl_on_vblank(u32 frame);
void vdl_window_frame();
void vdl_out_poll(u8 latch);
void vdl_subs_frame(u32 frame);
