// The frame set-up of a build: the flash filter that softens full-screen
// white flashes (the gun flash) in the register copy, the frame parameters
// from the K5M1 registers, and the depth-cue table.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "video/build_steps.h"
#include "video/builder.h"
#include "video/builder_settings.h"

namespace pbld {

namespace {

// Flash filter level set by the front end (another thread).
std::atomic<int> flash_level{100};

int flash_run;          // consecutive flash frames of the current run
bool prev_fade_active;  // the previous frame had an active fade

}  // namespace

void flash_filter(built_frame* f) {
  const u32 mode = reg(f, 0x34), strength = reg(f, 0x32);
  const bool active = (mode & 3) != 0 && strength != 0;
  const bool flash = active && strength >= 240 && reg(f, 0x2C) >= 240 && reg(f, 0x2E) >= 240 && reg(f, 0x30) >= 240;
  if (!flash)
    flash_run = 0;
  else if (flash_run > 0)
    ++flash_run;
  else if (!prev_fade_active)
    flash_run = 1;
  prev_fade_active = active;
  const int level =
      settings.flash_override >= 0 ? settings.flash_override : flash_level.load(std::memory_order_relaxed);
  if (flash_run >= 1 && flash_run <= 2 && level <= 99)
    f->k5m1_regs[0x32 + 1] = u8(strength * u32(level) * u32(level) / 10000);
}

void frame_params(built_frame* f) {
  s32* P = f->params;
  P[FP_PCOL_R] = reg(f, 0x00);
  P[FP_PCOL_G] = reg(f, 0x02);
  P[FP_PCOL_B] = reg(f, 0x04);
  P[FP_ALPHA_COLOR] = reg(f, 0x1E);
  P[FP_ALPHA_PEN] = reg(f, 0x20);
  P[FP_ALPHA_LEVEL] = reg(f, 0x22);
  P[FP_FADE_R] = reg(f, 0x2C);
  P[FP_FADE_G] = reg(f, 0x2E);
  P[FP_FADE_B] = reg(f, 0x30);
  P[FP_FADE] = reg(f, 0x32);
  P[FP_FADE_MODE] = reg(f, 0x34);
  P[FP_LAYERS] = reg(f, 0x3E);
  u32 rgb[3] = {reg(f, 0x10), reg(f, 0x12), reg(f, 0x14)};
  const u32 w = u32(P[FP_FADE]);
  if ((P[FP_FADE_MODE] & 1) && w != 0)
    for (int i = 0; i < 3; ++i) rgb[i] = ((255 - w) * rgb[i] + (w + 1) * u32(P[FP_FADE_R + i])) >> 8;
  P[FP_BACKGROUND] = s32((rgb[0] << 16) | (rgb[1] << 8) | rgb[2]);
  P[FP_DEPTH_CUE] = 0;
  P[FP_FOG_R] = reg(f, 0x0A);
  P[FP_FOG_G] = reg(f, 0x0C);
  P[FP_FOG_B] = reg(f, 0x0E);
}

}  // namespace pbld

using namespace pbld;

void pz31_gl_set_gun_flash(int level) { flash_level.store(std::clamp(level, 0, 100), std::memory_order_relaxed); }

int build_depth_cue(const u16* pcz, u8* table) {
  std::memset(table, 0, 8192);
  auto cap = [](u16 t) { return t > 8192 ? 8192u : u32(t); };
  const u32 first = cap(pcz[0]);
  u32 top = first;
  int setter = -1;
  for (int k = 1; k < 256; ++k) {
    const u32 t = cap(pcz[k]);
    if (t > top) {
      std::memset(table + top, k, t - top);
      top = t;
      setter = k;
    }
  }
  const int fill = setter >= 0 ? setter : (first == 0 ? 255 : 0);
  std::memset(table + top, fill, 8192 - top);
  for (int i = 0; i < 8192; ++i)
    if (table[i]) return 1;
  return 0;
}
