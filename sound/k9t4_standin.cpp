// STUB: the PCM sound chip and the audio output are not modelled yet: the
// register window reads 0, writes and catch-ups do nothing.
#include "sound/k9t4.h"

void k9t4_init(u8*, u32) {}
u16 k9t4_read(u32) { return 0; }
void k9t4_write(u32, u16, u16) {}
void k9t4_catch_up() {}
