// STUB: replaced by the screen-timing module.
#include "core/screen.h"
void vdl_screen_reset() {}
void vdl_screen_advance(u32) {}
u32 vdl_screen_until_event() { return 1000; }
int vdl_screen_read(u32, int, u32*) { return 0; }
int vdl_screen_write(u32, int, u32) { return 0; }
int vdl_screen_owns(u32) { return 0; }
u32 vdl_vpos_dbg() { return 0; }
int vdl_text_scroll(u16*, int* y) { *y = 0; return 0; }
