// STUB: replaced by the board-chips module.
#include "core/board.h"
static u16 stub_words[131072 + 512];
int vdl_chips_read(u32, int, u32*) { return 0; }
int vdl_chips_write(u32, int, u32) { return 0; }
int vdl_chips_owns(u32) { return 0; }
u16* vdl_k7b3_sram() { return stub_words; }
u16* vdl_k7b3_pcz() { return stub_words + 131072; }
u16* vdl_k7b3_pcz_live() { return stub_words + 131072; }
int vdl_k7b3_cz_on() { return 0; }
void vdl_board_reset() {}
