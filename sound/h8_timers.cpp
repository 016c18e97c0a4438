// Timers of the H8 on-chip peripherals: the H8/3002's five 16-bit timers, the
// H8/3334's free-running timer and its two 8-bit timers. Counters jump by
// whole runs between compare points.
#include "sound/h8_periph.h"
#include "sound/h8_periph_units.h"

namespace h8pu {

namespace {

const s64 frt_div[3] = {2, 8, 32};

// Whole periods that follow a clear (or a wrap) repeat the same flags, so a
// long stretch keeps one full period and the remainder.
inline s64 fold(s64 ticks, s64 period) { return ticks >= 2 * period ? period + ticks % period : ticks; }

void itu_advance(h8_itu& t, s64 ticks) {
  const int cclr = (t.tcr >> 5) & 3;
  while (ticks > 0) {
    s64 run = 0x10000 - s64(t.tcnt);
    const s64 ra = ((t.gra - t.tcnt) & 0xFFFF) + 1;
    const s64 rb = ((t.grb - t.tcnt) & 0xFFFF) + 1;
    if (ra < run) run = ra;
    if (rb < run) run = rb;
    if (ticks < run) {
      t.tcnt = u16(t.tcnt + ticks);
      return;
    }
    ticks -= run;
    const u16 v = u16(t.tcnt + run);
    const u16 before = u16(v - 1);
    t.tcnt = v;
    if (v == 0) {
      t.tsr |= 4;
      if (cclr != 1 && cclr != 2) ticks = fold(ticks, 0x10000);
    }
    if (before == t.gra) {
      t.tsr |= 1;
      if (cclr == 1) {
        t.tcnt = 0;
        ticks = fold(ticks, s64(t.gra) + 1);
      }
    }
    if (before == t.grb) {
      t.tsr |= 2;
      if (cclr == 2) {
        t.tcnt = 0;
        ticks = fold(ticks, s64(t.grb) + 1);
      }
    }
  }
}

void tmr_advance(h8_tmr& t, s64 ticks) {
  const int cclr = (t.tcr >> 3) & 3;
  while (ticks > 0) {
    s64 run = 256 - s64(t.tcnt);
    const s64 ra = ((t.tcora - t.tcnt) & 0xFF) + 1;
    const s64 rb = ((t.tcorb - t.tcnt) & 0xFF) + 1;
    if (ra < run) run = ra;
    if (rb < run) run = rb;
    if (ticks < run) {
      t.tcnt = u8(t.tcnt + ticks);
      return;
    }
    ticks -= run;
    const u8 v = u8(t.tcnt + run);
    const u8 before = u8(v - 1);
    t.tcnt = v;
    if (v == 0) {
      t.tcsr |= 0x20;
      if (cclr != 1 && cclr != 2) ticks = fold(ticks, 256);
    }
    if (before == t.tcora) {
      t.tcsr |= 0x40;
      if (cclr == 1) {
        t.tcnt = 0;
        ticks = fold(ticks, s64(t.tcora) + 1);
      }
    }
    if (before == t.tcorb) {
      t.tcsr |= 0x80;
      if (cclr == 2) {
        t.tcnt = 0;
        ticks = fold(ticks, s64(t.tcorb) + 1);
      }
    }
  }
}

}  // namespace

const s64 itu_div[4] = {1, 2, 4, 8};

// Divider of an 8-bit timer, 0 when it does not count internally.
s64 t8_div(const h8_periph* p, int n) {
  static const s64 slow[4] = {0, 8, 64, 1024};
  static const s64 fast0[4] = {0, 2, 32, 256};
  static const s64 fast1[4] = {0, 2, 128, 2048};
  const int cs = p->tmr[n].tcr & 7;
  if (cs > 3) return 0;
  if (!(p->stcr & (1 << n))) return slow[cs];
  return n == 0 ? fast0[cs] : fast1[cs];
}

void timers_sync(h8_periph* p, s64 from, s64 to) {
  if (p->kind == H8P_3002) {
    for (int n = 0; n < 5; ++n) {
      h8_itu& t = p->itu[n];
      if (!(p->tstr & (1 << n)) || (t.tcr & 4)) continue;
      const s64 d = itu_div[t.tcr & 3];
      itu_advance(t, to / d - from / d);
    }
    return;
  }
  if ((p->frt_tcr & 3) != 3) {
    const s64 d = frt_div[p->frt_tcr & 3];
    const s64 sum = s64(p->frc) + (to / d - from / d);
    if (sum > 0xFFFF) p->frt_tcsr |= 2;
    p->frc = u16(sum);
  }
  for (int n = 0; n < 2; ++n) {
    const s64 d = t8_div(p, n);
    if (!d) continue;
    tmr_advance(p->tmr[n], (to + d / 2) / d - (from + d / 2) / d);
  }
}

}  // namespace h8pu
