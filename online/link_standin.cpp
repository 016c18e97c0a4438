// Stand-in for the cabinet link until the online layer is built: the link
// chip keeps its eight registers and the link stays switched off.
#include "online/link.h"

static u16 k3j6_regs[8];

void vdl_link_init() {}
void vdl_link_frame() {}
void vdl_link_step(u32) {}
void vdl_link_ack() {}
int vdl_k3j6_read(u32 reg, u32* value) {
  *value = k3j6_regs[reg & 7];
  return 1;
}
void vdl_k3j6_write(u32 reg, u32 value) { k3j6_regs[reg & 7] = u16(value); }
int vdl_link_hold_start() { return 0; }
int vdl_link_coin_inject() { return 0; }
void vdl_online_frame() {}
int vdl_voice_mix() { return 0; }
void vdl_voice_played(const s16*, int, int) {}
