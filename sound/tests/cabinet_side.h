// The cabinet side for the I/O board's tests: the side a test sets (1 left,
// 2 right) reaches the board's link id switch through the sound hooks as the
// cabinet gives it (the right cabinet is link id 1). No session is running:
// no coin is injected, nothing is held, no voice is mixed.
#pragma once
#include "sound/sound_hooks.h"

namespace soundtest {

inline int cabinet_side = 1;

inline const sound_hooks cabinet_side_hooks = {
    .coin_inject = [] { return 0; },
    .hold_start = [] { return 0; },
    .link_id = [] { return cabinet_side == 2 ? 1 : 0; },
    .voice_mix = [] { return 0; },
    .voice_played = [](const s16*, int, int) {},
};

// Registers the hooks and sets the side.
inline void set_cabinet_side(int side) {
  cabinet_side = side;
  vdl_sound_set_hooks(&cabinet_side_hooks);
}

// Back to the left cabinet and no hooks.
inline void clear_cabinet_side() {
  cabinet_side = 1;
  vdl_sound_set_hooks(nullptr);
}

}  // namespace soundtest
