// What the board assembly uses of the online layer: the per-frame online
// work, the session's coin and start hold, and the voice chat of the sound
// output (the sound models reach the last ones through sound/sound_hooks.h).
// The cabinet-link chip itself is a device of its own (online/link_chip.h).
#pragma once
#include "core/types.h"
#include "online/link_chip.h"

int vdl_link_hold_start();
int vdl_link_coin_inject();
void vdl_online_frame();
int vdl_voice_mix();
void vdl_voice_played(const s16* samples, int count, int queued_frames);
