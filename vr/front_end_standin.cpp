// STUB
#include "vr/front_end.h"
int qvdl_cabinet_side = 1;
void qvdl_cabinet_configure(const char*) {}
int vdl_vr_open() { return 0; }
int pz31_host_frame() { return 0; }
void pz31_host_close() {}
void pz31_out_poll(u32) {}
static const built_frame* cur;
void qvr_scene_prepare(const built_frame* f) { cur = f; }
const built_frame* qvr_current_frame() { return cur; }
static int gun;
void qgun_select(int s) { if (s == 0 || s == 1) gun = s; }
int qgun_selected() { return gun; }
void qvdl_cabinet_prepare_player() {}
int vdl_link_id() { return qvdl_cabinet_side == 2; }
