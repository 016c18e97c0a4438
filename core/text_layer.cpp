// STUB: replaced by the text-layer module.
#include "core/screen.h"
void vdl_text_layer(const built_frame*, u16*, u8*) {}
void vdl_text_mix(const built_frame*, u32*, const u16*, const u8*, u8) {}
