// The frame hand-off to the render worker, the software rasteriser and the
// geometry chip's entry points that the core calls.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

// Loads the renderer ROMs (point, tile-map and texture ROMs) from the folder.
void vdl_render_init(const char* folder);
// The texture ROM (null unless every renderer ROM was read), the decoded tile
// map and the tile attributes.
void vdl_render_assets(const u8** texture, const u32** tile_map, const u8** tile_attr);

void vdl_render_soft(int on);
void vdl_render_frame_end();
// The newest finished built frame, or null before the first one; waits until
// the worker is idle first.
const built_frame* vdl_built_latest_wait();
const built_frame* vdl_built_latest();  // the same without waiting
// The newest picture, 640 x 480 of 0x00RRGGBB (black before the first frame).
void vdl_frame_rgba_wait(u32* picture);
void vdl_frame_rgba(u32* picture);  // the same without waiting
void vdl_soft_raster(const built_frame* frame, u32* picture);

// Picture settings from the configuration keys (the lookup is eng_cfg_int, or
// a test's own): "pic_k5m1" the gamma strength (0..100), "pic_gamma" the
// exponent (50..200) and "pic_bright" the brightness (50..150), in percent,
// each clamped to its range and 100 when the key is not given. They replace
// those of "VDL_PIC" from the next frame end on. The program itself does not
// call it.
void vdl_render_pic_load(int (*cfg_int)(const char* key, int def));

// In-between frames of the front frame ("VDL_SMOOTH").
const built_frame* vdl_built_mid(int index);
int vdl_built_mid_count();
void vdl_smooth_rate(int rate);
int vdl_smooth_on();
void vdl_smooth_set(int on);

// Stops the render worker and waits for it to end: a build in progress is
// finished, a frame handed over but not yet begun is dropped. The finished
// frames stay readable and readers no longer wait. Safe to call more than
// once and before the worker exists; the next frame end starts a new worker.
// Also registered with atexit when the worker starts.
void vdl_render_shutdown();
// The worker's build and rasterise steps (`build` and `vdl_soft_raster`);
// tests put their own in while no frame is being built.
extern void (*vdl_render_build_fn)(built_frame* frame);
extern void (*vdl_render_raster_fn)(const built_frame* frame, u32* picture);
// Back to the state before the first frame end (worker stopped, no finished
// frame, counters and settings cleared so that they are read again, the
// default build and rasterise steps). For tests.
void vdl_render_reset();

extern unsigned long vdl_render_frames, vdl_render_models, vdl_render_immediate, vdl_render_polys;
extern u32 vdl_render_entries, vdl_smooth_frames, vdl_smooth_cuts;
extern unsigned long vdl_k3p7_unknown;

// Geometry chip K3P7: non-zero when it claims the write.
int vdl_k3p7_write(u32 phys, int size, u32 value);
