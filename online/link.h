// What the core uses of the online layer: the cabinet-link chip's registers,
// its per-slice timing and acknowledge, the per-frame online work, and the
// voice-chat hooks of the sound output.
#pragma once
#include "core/types.h"

void vdl_link_init();
void vdl_link_frame();
void vdl_link_step(u32 instructions);
void vdl_link_ack();
int vdl_k3j6_read(u32 reg, u32* value);
void vdl_k3j6_write(u32 reg, u32 value);
// A register's value from a snapshot line; no side effect.
void vdl_k3j6_load(u32 reg, u32 value);
int vdl_link_hold_start();
int vdl_link_coin_inject();
void vdl_online_frame();
int vdl_voice_mix();
void vdl_voice_played(const s16* samples, int count, int queued_frames);
