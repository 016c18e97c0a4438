// The sound CPU's program as a whole: the link of every family of routines of
// its system side. The sound driver's routines register themselves from their
// own files.
#include "sound/h8_board.h"
#include "sound/sound_program/sound_program.h"

void sound_program_link() {
  sp_family_startup();
  sp_family_main_loop();
  sp_family_interrupts();
  sp_family_clock();
  sp_family_volume();
  sp_family_board_devices();
  sp_family_input_map();
  sp_family_input_scan();
  sp_family_credits();
  sp_family_jvs_link();
  sp_family_jvs_bus();
  sp_family_jvs_identify();
  sp_family_jvs_poll();
  sp_family_jvs_vendor();
  sp_family_jvs_upper();
}
