// The sound models' hooks into the program above them, and the table used
// while nothing is registered.
#include "sound/sound_hooks.h"

namespace {

const sound_hooks no_link = {
    .coin_inject = [] { return 0; },
    .hold_start = [] { return 0; },
    .link_id = [] { return 0; },
    .voice_mix = [] { return 0; },
    .voice_played = [](const s16*, int, int) {},
};

}  // namespace

const sound_hooks* vdl_sound_hooks = &no_link;

void vdl_sound_set_hooks(const sound_hooks* hooks) { vdl_sound_hooks = hooks ? hooks : &no_link; }
