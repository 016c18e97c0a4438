// STUB: replaced by the control-block module.
#include "core/board.h"
u16 vdl_ctl_dsw = 0x00FF;
u8 vdl_ctl_leds;
u16 vdl_ctl_p1 = 0x0FFF, vdl_ctl_p2 = 0x0FFF;
int vdl_ctl_read(u32, int, u32*) { return 0; }
int vdl_ctl_write(u32, int, u32) { return 0; }
