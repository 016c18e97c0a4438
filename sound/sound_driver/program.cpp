// The sound driver as a whole: the link of every family of its routines.
#include "sound/sound_driver/sound_driver.h"

void sound_driver_link() {
  sd_family_startup();
  sd_family_tick();
  sd_family_track_step();
  sd_family_channel_commands();
  sd_family_note_commands();
  sd_family_track_commands();
  sd_family_flow_commands();
  sd_family_variable_commands();
  sd_family_voice_sharing();
  sd_family_voice_pass();
  sd_family_voice_update();
  sd_family_pan_laws();
  sd_family_volume_envelope();
  sd_family_pitch_modulators();
  sd_family_pan_envelopes();
  sd_family_sample_chain();
}
