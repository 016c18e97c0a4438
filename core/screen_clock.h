// Pixel-clock arithmetic of the screen timing: guest ticks to pixel time and
// back, and the order in which due screen events fire. Pixel time 0 is the
// first visible pixel of frame 0; power-on (tick 0) is line 480 of frame 0.
#pragma once
#include "core/screen.h"

// Pixel time reached after `ticks` guest ticks: floor(ticks * num / den)
// + power-on offset. Split into quotient and remainder so that the product
// never leaves 64 bits (num <= den).
inline u64 scr_pixel_time(u64 ticks, u32 num, u32 den) {
  const u64 q = ticks / den;
  const u64 r = ticks % den;
  return q * num + (r * num) / den + SCR_POWER_ON_T;
}

// The first tick count whose pixel time is at or after `pixel`:
// ceil((pixel - offset) * den / num), saturating at the largest u64.
inline u64 scr_event_tick(u64 pixel, u32 num, u32 den) {
  if (pixel <= SCR_POWER_ON_T) return 0;
  const u64 d = pixel - SCR_POWER_ON_T;
  const u64 q = d / num;
  const u64 r = d % num;
  const u64 extra = (r * den + num - 1) / num;
  if (q > (~0ull - extra) / den) return ~0ull;
  return q * den + extra;
}

enum : int { SCR_EV_NONE = 0, SCR_EV_RASTER, SCR_EV_VBL_END, SCR_EV_VBL_START };

// Which pending event fires next at pixel time t, if any. At equal times a
// vertical-blank event goes before the raster event, and a start before an end.
inline int scr_due_event(u64 vbl_on, u64 vbl_off, u64 raster, u64 t) {
  const u64 vbl = vbl_off < vbl_on ? vbl_off : vbl_on;
  if (raster < vbl) return raster <= t ? SCR_EV_RASTER : SCR_EV_NONE;
  if (vbl > t) return SCR_EV_NONE;
  return vbl_off < vbl_on ? SCR_EV_VBL_END : SCR_EV_VBL_START;
}
