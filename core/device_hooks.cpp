// Fills the device floors' hook tables with the front end's and the online
// layer's calls.
#include "core/device_hooks.h"

#include "online/link.h"
#include "sound/sound_hooks.h"
#include "video/renderer_view.h"
#include "vr/front_end.h"

namespace {

const sound_hooks program_sound = {
    .coin_inject = vdl_link_coin_inject,
    .hold_start = vdl_link_hold_start,
    .link_id = vdl_link_id,
    .voice_mix = vdl_voice_mix,
    .voice_played = vdl_voice_played,
};

}  // namespace

void vdl_device_hooks_register() {
  vdl_gl_set_view(&qvr_renderer_view);
  vdl_sound_set_hooks(&program_sound);
}
