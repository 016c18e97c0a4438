// STUB
#include "sound/h8_host.h"
// Every entry point does nothing or returns 0, except that vdl_h8_main_write still claims its
// window.
void vdl_h8_init(const char*) {}
void vdl_h8_run(u64) {}
void vdl_h8_vblank(int) {}
int vdl_h8_main_write(u32 p, int, u32) { return p >= 0x04C3FF00u && p <= 0x04C3FF0Fu; }
u8 vdl_h8_outputs() { return 0; }
void vdl_h8_report() {}
int vdl_reel_wind(int) { return 0; }
