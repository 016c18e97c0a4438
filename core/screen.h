// Screen timing (beam position as a function of guest time, vertical blank and
// raster events), the K2R8 scroll/raster registers, the vertical-blank
// acknowledge, and the text layer drawn from a built frame.
#pragma once
#include "core/types.h"

struct built_frame;

enum : u32 {
  SCR_LINE_CLOCKS = 814,
  SCR_FRAME_LINES = 525,
  SCR_FRAME_CLOCKS = 427350,
  SCR_VISIBLE_LINES = 480,
  SCR_POWER_ON_T = 390720,
};

void vdl_screen_reset();
void vdl_screen_advance(u32 n);
u32 vdl_screen_until_event();
int vdl_screen_read(u32 phys, int size, u32* value);
int vdl_screen_write(u32 phys, int size, u32 value);
int vdl_screen_owns(u32 phys);
u32 vdl_vpos_dbg();

// Completes the frame's line-scroll table and copies it into the ring.
int vdl_text_scroll(u16 ring[1024], int* y);
void vdl_text_layer(const built_frame* frame, u16* pens, u8* marks);
void vdl_text_mix(const built_frame* frame, u32* picture, const u16* pens, const u8* marks, u8 layer_mark);
