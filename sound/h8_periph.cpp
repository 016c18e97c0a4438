// On-chip peripherals of the H8/3002 and H8/3334 as one model: power-on state,
// catch-up to the CPU's clock and the time to the next event. The units live
// beside it: h8_timers.cpp, h8_serial.cpp, h8_adc.cpp, h8_ports.cpp,
// h8_intc.cpp (interrupt controller) and h8_periph_regs.cpp (register access).
#include "sound/h8_periph.h"

#include <algorithm>
#include <cstring>

#include "sound/h8_cpu.h"
#include "sound/h8_periph_units.h"

using namespace h8pu;

// Owns the peripheral record's lifetime and its schedule. h8p_init clears the whole record,
// callbacks included, so the callbacks must be set after it; h8p_reset needs the `kind` and `cpu`
// that init stores, and leaves the callbacks alone. From then on h8p_sync moves the state from
// `time` to the CPU's clock, and h8p_plan turns that state into `due` and `next_at`, which decide
// when the next real catch-up happens. h8p_next_event works out the same distance from scratch, so
// a change to the timing in one of the two belongs in the other.
void h8p_init(h8_periph* p, s32 kind, h8_cpu* cpu, void* user) {
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->kind = kind;
  p->cpu = cpu;
  p->user = user;
}

void h8p_reset(h8_periph* p) {
  p->time = p->synced = p->cpu->states;
  p->ier = p->isr = p->iscr = p->ipra = p->iprb = 0;
  p->irq_pins = 0;
  p->syscr = p->kind == H8P_3002 ? 0x0B : 0x09;
  for (auto& t : p->itu) t = h8_itu{0, 0, 0, 0, 0, 0xFFFF, 0xFFFF};
  p->tstr = p->tsnc = p->tmdr = p->tfcr = p->toer = p->tocr = 0;
  p->frc = 0;
  p->frt_tcr = p->frt_tier = p->frt_tcsr = 0;
  for (auto& t : p->tmr) t = h8_tmr{0, 0, 0xFF, 0xFF, 0};
  p->stcr = 0;
  for (auto& s : p->sci) {
    // The external bit time is a board setting, not a register, so it is carried across the
    // clearing of the channel.
    const u32 ext = s.ext_bit_time;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.ext_bit_time = ext;
    s.brr = 0xFF;
    s.ssr = SSR_TDRE | SSR_TEND;
  }
  p->adcsr = p->adcr = 0;
  for (auto& r : p->ad_result) r = 0;
  p->ad_end = 0;
  p->adtrg = 1;
  p->wdt_tcsr = p->wdt_tcnt = 0;
  std::memset(p->dr, 0, sizeof p->dr);
  std::memset(p->ddr, 0, sizeof p->ddr);
  std::memset(p->fixed, 0, sizeof p->fixed);
  if (p->kind == H8P_3002) {
    // Bits in `fixed` read as 1 and are masked out of what port_out reports. Port 8 starts with
    // direction 0xF0 and fixed 0xE0, so its reported output mask is 0x10.
    p->fixed[6] = 0x80;
    p->fixed[8] = 0xE0;
    p->fixed[9] = 0xC0;
    p->ddr[6] = 0x80;
    p->ddr[8] = 0xF0;
    for (const auto& r : ports3002) port_out_dr(p, r.port);
  } else {
    p->fixed[5] = 0xF8;
    p->fixed[8] = 0x80;
    p->ddr[5] = 0xF8;
    p->ddr[8] = 0x80;
    for (const auto& r : ports3334) port_out_dr(p, r.port);
  }
  h8p_plan(p);
}

void h8p_sync(h8_periph* p) {
  const s64 now = p->cpu->states;
  // `time` can lag behind `synced`, because h8p_catch_up moves only `synced` when nothing is due.
  // The counters are therefore advanced before the test on `synced`.
  if (now > p->time) {
    timers_sync(p, p->time, now);
    p->time = now;
  }
  if (now <= p->synced) return;
  p->synced = now;
  if (now < p->due) return;  // the counters ran; nothing else was due
  // Serial events may start frames at their own (earlier) times; the clock
  // they read is the event's, so the peripheral time is already `now`.
  for (int ch = 0; ch < 2; ++ch) {
    const h8_sci& s = p->sci[ch];
    if (s.tx_busy || s.rx_clocked || s.rx_count) sci_sync(p, ch, now);
  }
  if (p->adcsr & 0x20) adc_sync(p, now);
  h8p_plan(p);
}

void h8p_plan(h8_periph* p) {
  const s64 t = p->time;
  s64 due = kNever, next = kNever;
  auto at = [](s64& v, s64 ev) {
    if (ev < v) v = ev;
  };
  if (p->kind == H8P_3002) {
    for (int n = 0; n < 5; ++n) {
      const h8_itu& u = p->itu[n];
      if (!(p->tstr & (1 << n)) || (u.tcr & 4)) continue;
      const s64 d = itu_div[u.tcr & 3];
      // Counts until the one after the match, from 1 (already equal) to 0x10000 (just passed):
      // TCNT 98 with GRA 100 gives 3.
      const s64 ra = ((u.gra - u.tcnt) & 0xFFFF) + 1;
      const s64 rb = ((u.grb - u.tcnt) & 0xFFFF) + 1;
      const s64 wrap = 0x10000 - s64(u.tcnt);
      // Counts fall on multiples of the divider in absolute states. With d = 8, t = 21 and 3
      // counts to go, the event is at 8 * (2 + 3) = 40.
      at(due, d * (t / d + std::min(wrap, std::min(ra, rb))));
      if (!(u.tier & 7)) continue;
      // 0x20000 exceeds any real distance; the test above ensures that at least one enabled source
      // replaces it.
      s64 r = (u.tier & 4) ? wrap : 0x20000;
      if (u.tier & 1) r = std::min(r, ra);
      if (u.tier & 2) r = std::min(r, rb);
      at(next, d * (t / d + r));
    }
  } else {
    for (int n = 0; n < 2; ++n) {
      const h8_tmr& u = p->tmr[n];
      const s64 d = t8_div(p, n);
      if (!d) continue;
      s64 r = 256 - s64(u.tcnt);
      r = std::min<s64>(r, ((u.tcora - u.tcnt) & 0xFF) + 1);
      r = std::min<s64>(r, ((u.tcorb - u.tcnt) & 0xFF) + 1);
      // The 8-bit timers count half a divider off the multiples. With d = 8 they count at 4, 12,
      // 20, so t = 10 and one count to go gives 8 * (1 + 1) - 4 = 12.
      const s64 ev = d * ((t + d / 2) / d + r) - d / 2;
      at(due, ev);
      if (u.tcr & 0xE0) at(next, ev);
    }
  }
  for (const auto& s : p->sci) {
    // A frame has two events: the end of its data bits, then the end of its stop bits.
    if (s.tx_busy) at(next, s.tx_in_stop ? s.tx_end : s.tx_end - stop_states(s, bit_time(s)));
    if (s.rx_clocked) at(next, s.rx_end);
    if (s.rx_count) at(next, s.rx_time[s.rx_head]);
  }
  if (p->adcsr & 0x20) at(next, p->ad_end);
  // `due` is never later than `next_at`, so the run loop's catch-up does full work at each event.
  p->due = std::min(due, next);
  p->next_at = next;
}

s32 h8p_next_event(h8_periph* p) {
  const s64 a = p->cpu->states;
  s64 best = 4096;
  auto consider = [&](s64 ev) {
    if (ev < best) best = ev;
  };
  if (p->kind == H8P_3002) {
    for (int n = 0; n < 5; ++n) {
      const h8_itu& t = p->itu[n];
      if (!(p->tstr & (1 << n)) || (t.tcr & 4) || !(t.tier & 7)) continue;
      const s64 d = itu_div[t.tcr & 3];
      s64 r = (t.tier & 4) ? 0x10000 - s64(t.tcnt) : 0x20000;
      if (t.tier & 1) r = std::min<s64>(r, ((t.gra - t.tcnt) & 0xFFFF) + 1);
      if (t.tier & 2) r = std::min<s64>(r, ((t.grb - t.tcnt) & 0xFFFF) + 1);
      // Unlike h8p_plan this yields a distance from the CPU's clock, which is right only when the
      // counters are current at that clock.
      consider(d * (a / d + r) - a);
    }
  } else {
    for (int n = 0; n < 2; ++n) {
      const h8_tmr& t = p->tmr[n];
      const s64 d = t8_div(p, n);
      if (!d || !(t.tcr & 0xE0)) continue;
      s64 r = 256 - s64(t.tcnt);
      r = std::min<s64>(r, ((t.tcora - t.tcnt) & 0xFF) + 1);
      r = std::min<s64>(r, ((t.tcorb - t.tcnt) & 0xFF) + 1);
      consider(d * ((a + d / 2) / d + r) - a - d / 2);
    }
  }
  for (const auto& s : p->sci) {
    if (s.tx_busy) consider((s.tx_in_stop ? s.tx_end : s.tx_end - stop_states(s, bit_time(s))) - a);
    if (s.rx_clocked) consider(s.rx_end - a);
    if (s.rx_count) consider(s.rx_time[s.rx_head] - a);
  }
  if (p->adcsr & 0x20) consider(p->ad_end - a);
  // An event already overdue gives a distance of zero or less; returning 1 keeps the CPU moving.
  return best < 2 ? 1 : s32(best);
}
