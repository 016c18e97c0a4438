// Stand-ins for the neighbouring services the front end calls until their
// layers are built: no online session and no start-up window, a sound output
// and a renderer filter that take the value and do nothing with it.
#include "vr/neighbours.h"

bool vdl_online_session() { return false; }
int vdl_online_startup_left() { return 0; }
void vdl_online_startup_skipping() {}
void vdl_online_set_startup_skip(int) {}
void vdl_online_restart_game() {}

void vdl_audio_volume(int) {}
void vdl_gl_set_filter(int) {}
