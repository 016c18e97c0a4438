// The GPU gate ("VDL_GPU_GATE" = FOLDER:PERIOD): every PERIOD-th frame the
// newest built frame is drawn by the software rasteriser and by the GPU
// renderer, the two pictures are compared and logged, and both are written
// to the folder; further settings add polygon, fog and 2D-layer diagnostics
// and the GPU picture at its internal size.
#pragma once
#include <cstddef>
#include "core/types.h"

struct built_frame;

// Per-pixel comparison of two 640 x 480 pictures of 0x00RRGGBB words.
struct gate_stats {
  u64 sum;      // sum of all channel differences
  long differ;  // pixels with any difference
  long over16;  // pixels whose largest channel difference exceeds 16
  int max;      // largest channel difference
};
void gate_compare(const u32* soft, const u32* gpu, gate_stats* st);

// The 2D-layer mask picture: opaque layer pixels (bit 15) in their palette
// colour OR 0x404040, the others 0x000040.
void gate_textmask(const built_frame* frame, u32* picture);

// Writes the full-size GPU picture `width` x 480 * `scale` from the first
// bytes of `buffer`; refuses (0, with a log line) a size that does not fit
// the buffer's `size` bytes.
int gate_write_full(const char* path, const u8* buffer, size_t size, int width, int scale);

// Logs the polygon summary and the marked or wide polygons of the frame.
void gate_widepolys(const built_frame* frame, int widemin);
// Logs the fog colour and the PCZ table, and writes the table to "work/pcz.txt".
void gate_fog(const built_frame* frame);

// The per-frame step; sets the gate up at the first call.
void gate_frame(u32 frame);
// Closes the gate and forgets the settings (the next frame reads them again).
void gate_reset();
