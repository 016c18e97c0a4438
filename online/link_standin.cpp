// STUB
#include "online/link.h"
void vdl_link_init() {}
void vdl_link_frame() {}
void vdl_link_step(u32) {}
void vdl_link_ack() {}
int vdl_k3j6_read(u32, u32* v) { *v = 0; return 1; }
void vdl_k3j6_write(u32, u32) {}
int vdl_link_hold_start() { return 0; }
int vdl_link_coin_inject() { return 0; }
void vdl_online_frame() {}
int vdl_voice_mix() { return 0; }
void vdl_voice_played(const s16*, int, int) {}
