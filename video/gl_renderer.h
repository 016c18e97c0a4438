// The GPU renderer's entry points used outside the front end.
#pragma once
#include <cstddef>
#include "core/types.h"
#include "video/built_frame.h"

int vdl_gl_init();
void vdl_gl_draw(const built_frame* frame);
void vdl_gl_read(u32* picture);
int vdl_gl_read_full(u8* buffer, size_t size);
extern int vdl_gl_scale;
extern int vdl_gl_wide;
