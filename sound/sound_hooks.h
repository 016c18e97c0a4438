// What the sound CPU's boards ask of the program above them: the online
// session's coin and start hold on the I/O board's switches, the cabinet's
// link id switch, and the voice chat mixed into the sound output. The board
// assembly registers one table at start-up, so that the sound models name no
// online or front-end module. With nothing registered no coin is injected,
// nothing is held, the link id is 0 and no voice is mixed: the program as it
// runs with no link.
#pragma once
#include "core/types.h"

struct sound_hooks {
  // 1 while the session injects a coin on the coin switch.
  int (*coin_inject)();
  // 1 while the session holds start: the coin switch, trigger and pedal
  // read idle.
  int (*hold_start)();
  // The cabinet's link id switch: 0 left, 1 right.
  int (*link_id)();
  // The next sample of voice to add to both output channels.
  int (*voice_mix)();
  // The stereo samples just queued to the output device, with the frames
  // still queued before them.
  void (*voice_played)(const s16* samples, int count, int queued_frames);
};

// The registered table, never null (the table without a link before
// registration and after vdl_sound_set_hooks(nullptr)).
extern const sound_hooks* vdl_sound_hooks;
void vdl_sound_set_hooks(const sound_hooks* hooks);
