// STUB: replaced by the frame-step module.
#include "core/frame_step.h"
void vdl_on_vblank(u32) {}
void vdl_window_frame() {}
void vdl_out_poll(u8) {}
void vdl_subs_frame(u32) {}
