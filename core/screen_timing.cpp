// Screen timing: the beam position as a function of guest time, the vertical
// blank and raster events fired in time order, the K2R8 scroll and raster
// registers with the per-line X scroll of the text layer, and the
// vertical-blank acknowledge.
//
// Pending events are kept in pixel time; the tick at which the earliest one
// becomes due is cached so that the per-slice calls (advance, until_event)
// cost a compare and no division.
#include "core/board_hooks.h"
#include "core/descriptor.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/screen_clock.h"

namespace {

constexpr u64 NONE = ~0ull;
constexpr u16 LINE_OFF = 0x1FF;      // raster line register value meaning "none"
constexpr u32 LAST_FILL_LINE = 476;  // a write on line h applies from entry h + 4
constexpr u32 SCROLL_LAG = 4;
constexpr u32 XSCROLL_BIAS = 164;

enum : u32 {
  REG_XSCROLL = 0x06820000u,
  REG_YSCROLL = 0x06820002u,
  REG_RASTER = 0x06820008u,
  REG_VPOS = 0x0682000Au,
  REG_STATUS = 0x0682000Cu,
  REG_VBL_ACK = 0x0D00000Au,
};

// Until the first reset the state already has its power-on values, except
// that nothing has raised the vertical-blank line.
u64 cyc;                                              // ticks retired, as told by vdl_screen_advance
u64 next_vbl_on = SCR_FRAME_CLOCKS + SCR_POWER_ON_T;  // pixel time of the next vertical-blank start
u64 next_vbl_off = SCR_FRAME_CLOCKS;                  // pixel time of the next vertical-blank end
u64 next_k2r8 = NONE;                                 // pixel time of the pending raster event
u64 next_tick;  // first tick at which the earliest pending event is due (0: not computed yet)
u8 vbl_active = 1;
u16 k2r8_line = LINE_OFF;
u16 k2r8_xscroll, k2r8_yscroll;
u16 rowscroll[SCR_VISIBLE_LINES];
u32 lastrow;
u64 lastrow_frame = NONE;

// "VDL_SCROLLLOG": -1 not read yet, 0 off, 1 on for frames scroll_from..+3.
int scroll_log = -1;
u32 scroll_from;
// "VDL_VPLOG": -1 not read yet, 0 off, 1 on.
int vp_log = -1;
u64 vp_logged_frame = NONE;

inline u64 pixel_of(u64 ticks) { return scr_pixel_time(ticks, vdl_game.pixel_num, vdl_game.pixel_den); }
inline u32 line_of(u64 t) { return u32((t % SCR_FRAME_CLOCKS) / SCR_LINE_CLOCKS); }
inline bool in_vblank(u64 t) { return t % SCR_FRAME_CLOCKS >= SCR_POWER_ON_T; }

void recompute_next() {
  u64 next = next_vbl_on < next_vbl_off ? next_vbl_on : next_vbl_off;
  if (next_k2r8 < next) next = next_k2r8;
  next_tick = scr_event_tick(next, vdl_game.pixel_num, vdl_game.pixel_den);
}

// Fires every event due at pixel time t, earliest first. The pending times
// are updated before anything is called out, because the frame step may come
// back here (through the registers or the line-scroll snapshot).
void fire_due(u64 t) {
  for (;;) {
    switch (scr_due_event(next_vbl_on, next_vbl_off, next_k2r8, t)) {
      case SCR_EV_RASTER:
        next_k2r8 = NONE;
        recompute_next();
        vdl_irq_set(IRQ_RASTER, k2r8_line != LINE_OFF);
        break;
      case SCR_EV_VBL_END:
        next_vbl_off += SCR_FRAME_CLOCKS;
        recompute_next();
        vdl_irq_set(IRQ_VBLANK, 0);
        if (vdl_board.sub_vblank) vdl_board.sub_vblank(0);
        break;
      case SCR_EV_VBL_START:
        next_vbl_on += SCR_FRAME_CLOCKS;
        recompute_next();
        vbl_active = 1;
        vdl_irq_set(IRQ_VBLANK, 1);
        if (vdl_board.sub_vblank) vdl_board.sub_vblank(1);
        ++kq_frame;
        if (vdl_board.frame_hook) vdl_board.frame_hook(kq_frame);
        break;
      default:
        recompute_next();
        return;
    }
  }
}

// Pixel time now (the part of the slice already run included), with the
// events due by then fired.
u64 catch_up_now() {
  const u64 now = vdl_cycles_now();
  const u64 t = pixel_of(now);
  if (now >= next_tick) fire_due(t);
  return t;
}

// Records the current X scroll for the lines the beam has passed in this
// frame (plus the lag of four lines); lines already recorded keep theirs.
void update_rowscroll() {
  const u64 t = catch_up_now();
  const u64 frame = t / SCR_FRAME_CLOCKS;
  if (frame != lastrow_frame) {
    lastrow_frame = frame;
    lastrow = 0;
  }
  u32 line = line_of(t);
  if (line > LAST_FILL_LINE) line = LAST_FILL_LINE;
  const u32 upto = line + SCROLL_LAG;
  if (lastrow < upto) {
    const u16 v = u16((k2r8_xscroll + XSCROLL_BIAS) & 0x3FF);
    for (u32 l = lastrow; l < upto; ++l) rowscroll[l] = v;
    lastrow = upto;
  }
}

// A frame number in plain decimal that fits 32 bits, else -1.
long long parse_frame(const char* s) {
  if (!s || !*s) return -1;
  unsigned long long v = 0;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    v = v * 10 + unsigned(*p - '0');
    if (v > 0xFFFFFFFFull) return -1;
  }
  return (long long)v;
}

void read_scroll_log() {
  scroll_log = 0;
  const char* text = vdl_env("VDL_SCROLLLOG");
  if (!text) return;
  const long long f = parse_frame(text);
  if (f < 0) {
    vdl_log("[SCROLL] VDL_SCROLLLOG=\"%.32s\" is not a frame number; scroll log off\n", text);
    return;
  }
  scroll_from = u32(f);
  scroll_log = 1;
}

void write_xscroll(u16 value) {
  update_rowscroll();
  k2r8_xscroll = value;
  if (scroll_log < 0) read_scroll_log();
  if (scroll_log && kq_frame >= scroll_from && u64(kq_frame) - scroll_from <= 3) {
    const u64 t = pixel_of(vdl_cycles_now());
    vdl_log("[SCROLL] frame %u line %u%s x=%04X\n", kq_frame, line_of(t), in_vblank(t) ? " (vblank)" : "",
            unsigned(value));
  }
}

// Schedules the raster event for the line in this frame, or in the next
// frame when the beam has passed it. Due events are not fired here.
void write_raster_line(u32 value) {
  k2r8_line = u16(value & 0x1FF);
  const u64 t = pixel_of(vdl_cycles_now());
  const u64 start = t - t % SCR_FRAME_CLOCKS;
  const u64 g = start + u64(k2r8_line) * SCR_LINE_CLOCKS;
  next_k2r8 = t < g ? g : g + SCR_FRAME_CLOCKS;
  recompute_next();
}

}  // namespace

void vdl_screen_reset() {
  cyc = 0;
  vbl_active = 1;
  k2r8_line = LINE_OFF;
  k2r8_xscroll = k2r8_yscroll = 0;
  next_vbl_on = SCR_FRAME_CLOCKS + SCR_POWER_ON_T;
  next_vbl_off = SCR_FRAME_CLOCKS;
  next_k2r8 = NONE;
  for (auto& v : rowscroll) v = 0;
  lastrow = 0;
  lastrow_frame = NONE;
  vp_logged_frame = NONE;
  recompute_next();
  vdl_irq_set(IRQ_VBLANK, 1);
}

void vdl_screen_advance(u32 n) {
  cyc += n;
  if (cyc >= next_tick) fire_due(pixel_of(cyc));
}

u32 vdl_screen_until_event() {
  if (next_tick <= cyc) return 1;
  const u64 d = next_tick - cyc;
  return d > 0xFFFFFFFFull ? 0xFFFFFFFFu : u32(d);
}

int vdl_screen_read(u32 phys, int size, u32* value) {
  if (size != 2 || (phys != REG_VPOS && phys != REG_STATUS)) return 0;
  const u64 t = catch_up_now();
  const bool vbl = in_vblank(t);
  if (phys == REG_VPOS) {
    const u32 line = line_of(t);
    vdl_irq_set(IRQ_RASTER, 0);
    *value = (line << 1) | (vbl ? 1u : 0u);
    if (vp_log < 0) vp_log = vdl_env_set("VDL_VPLOG") ? 1 : 0;
    if (vp_log && vp_logged_frame != kq_frame) {
      vp_logged_frame = kq_frame;
      vdl_log("[VP] %u %u\n", kq_frame, line);
    }
    return 1;
  }
  *value = (vbl || vdl_irq_is(IRQ_RASTER)) ? 1u : 0u;
  vdl_irq_set(IRQ_RASTER, 0);
  return 1;
}

int vdl_screen_write(u32 phys, int size, u32 value) {
  if (size != 2) return 0;
  switch (phys) {
    case REG_XSCROLL:
      write_xscroll(u16(value));
      return 1;
    case REG_YSCROLL:
      k2r8_yscroll = u16(value);
      return 1;
    case REG_RASTER:
      write_raster_line(value);
      return 1;
    case REG_VBL_ACK:
      if (vbl_active) {
        vbl_active = 0;
        vdl_irq_set(IRQ_VBLANK, 0);
      }
      return 1;
    default:
      return 0;
  }
}

int vdl_screen_owns(u32 phys) { return phys >= 0x06820008u && phys <= 0x0682000Du; }

u32 vdl_vpos_dbg() { return line_of(catch_up_now()); }

int vdl_text_scroll(u16 ring[1024], int* y) {
  update_rowscroll();
  const u16 ys = k2r8_yscroll;
  for (u32 l = 0; l < SCR_VISIBLE_LINES; ++l) ring[(ys + SCROLL_LAG + l) & 0x3FF] = rowscroll[l];
  *y = ys;
  return ys;
}
