// Stand-ins for the neighbouring services the frame loop and the desktop
// mode call until their layers are built: an online layer without a session
// that always lets the game advance, and a board renderer that draws nothing.
#include "vr/host.h"
#include "vr/neighbours.h"

void vdl_online_service() {}
bool vdl_online_may_advance() { return true; }
bool vdl_online_push_to_talk() { return false; }
void vdl_online_talk_key(bool) {}
bool vdl_online_session() { return false; }
int vdl_online_startup_left() { return 0; }
void vdl_online_startup_skipping() {}
void vdl_online_set_startup_skip(int) {}
void vdl_online_restart_game() {}
void vdl_gl_set_filter(int) {}
void qvdl_draw(const float*, const float*, int, int, u32) {}
