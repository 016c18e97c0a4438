// On-chip peripherals of the H8/3002 and H8/3334: register decode, timers that
// jump by whole runs between compare points, serial channels that move from
// event to event, the A/D converter, interrupt selection and ports.
#include "sound/h8_periph.h"

#include <algorithm>
#include <cstring>

#include "sound/h8_cpu.h"

namespace {

constexpr s64 kNever = INT64_MAX;
constexpr int kMaxSciEvents = 4096;

// ---- register decode ---------------------------------------------------------------
enum : u8 {
  RG_RAW = 0,
  RG_DDR,
  RG_DR,
  RG_ITU,
  RG_TSTR,
  RG_TSNC,
  RG_TMDR,
  RG_TFCR,
  RG_TOER,
  RG_TOCR,
  RG_FRT_TIER,
  RG_FRT_TCSR,
  RG_FRC_H,
  RG_FRC_L,
  RG_FRT_TCR,
  RG_TMR,
  RG_STCR,
  RG_SYSCR,
  RG_ISCR,
  RG_IER,
  RG_ISR,
  RG_IPRA,
  RG_IPRB,
  RG_SCI,
  RG_WDT_TCSR,
  RG_WDT_TCNT,
  RG_ADDR,
  RG_ADCSR,
  RG_ADCR,
};

struct reg_slot {
  u8 cls;
  u8 unit;   // port number, timer or channel
  u8 field;  // register within the unit
};

struct port_row {
  int port;
  int ddr;  // low address byte of DDR, -1 when the port has none
  int dr;
};

const port_row ports3002[] = {{4, 0xC5, 0xC7}, {6, 0xC9, 0xCB},  {7, -1, 0xCE},   {8, 0xCD, 0xCF},
                              {9, 0xD0, 0xD2}, {10, 0xD1, 0xD3}, {11, 0xD4, 0xD6}};
const port_row ports3334[] = {{1, 0xB0, 0xB2}, {2, 0xB1, 0xB3}, {3, 0xB4, 0xB6}, {4, 0xB5, 0xB7}, {5, 0xB8, 0xBA},
                              {6, 0xB9, 0xBB}, {7, -1, 0xBE},   {8, 0xBD, 0xBF}, {9, 0xC0, 0xC1}};

struct decode_table {
  reg_slot slot[256];
};

void put(decode_table& t, int a, u8 cls, u8 unit = 0, u8 field = 0) { t.slot[a & 0xFF] = reg_slot{cls, unit, field}; }

void put_common(decode_table& t, int sci0, int sci1) {
  for (int f = 0; f < 6; ++f) {
    put(t, sci0 + f, RG_SCI, 0, u8(f));
    put(t, sci1 + f, RG_SCI, 1, u8(f));
  }
  put(t, 0xA8, RG_WDT_TCSR);
  put(t, 0xA9, RG_WDT_TCNT);
  for (int i = 0; i < 8; ++i) put(t, 0xE0 + i, RG_ADDR, 0, u8(i));
  put(t, 0xE8, RG_ADCSR);
  put(t, 0xE9, RG_ADCR);
}

decode_table build3002() {
  decode_table t{};
  for (const auto& r : ports3002) {
    if (r.ddr >= 0) put(t, r.ddr, RG_DDR, u8(r.port));
    put(t, r.dr, RG_DR, u8(r.port));
  }
  const int base[5] = {0x64, 0x6E, 0x78, 0x82, 0x92};
  for (int n = 0; n < 5; ++n)
    for (int f = 0; f < 10; ++f) put(t, base[n] + f, RG_ITU, u8(n), u8(f));
  put(t, 0x60, RG_TSTR);
  put(t, 0x61, RG_TSNC);
  put(t, 0x62, RG_TMDR);
  put(t, 0x63, RG_TFCR);
  put(t, 0x90, RG_TOER);
  put(t, 0x91, RG_TOCR);
  put(t, 0xF2, RG_SYSCR);
  put(t, 0xF4, RG_ISCR);
  put(t, 0xF5, RG_IER);
  put(t, 0xF6, RG_ISR);
  put(t, 0xF8, RG_IPRA);
  put(t, 0xF9, RG_IPRB);
  put_common(t, 0xB0, 0xB8);
  return t;
}

decode_table build3334() {
  decode_table t{};
  for (const auto& r : ports3334) {
    if (r.ddr >= 0) put(t, r.ddr, RG_DDR, u8(r.port));
    put(t, r.dr, RG_DR, u8(r.port));
  }
  put(t, 0x90, RG_FRT_TIER);
  put(t, 0x91, RG_FRT_TCSR);
  put(t, 0x92, RG_FRC_H);
  put(t, 0x93, RG_FRC_L);
  put(t, 0x96, RG_FRT_TCR);
  for (int f = 0; f < 5; ++f) {
    put(t, 0xC8 + f, RG_TMR, 0, u8(f));
    put(t, 0xD0 + f, RG_TMR, 1, u8(f));
  }
  put(t, 0xC3, RG_STCR);
  put(t, 0xC4, RG_SYSCR);
  put(t, 0xC6, RG_ISCR);
  put(t, 0xC7, RG_IER);
  put_common(t, 0xD8, 0x88);
  return t;
}

const decode_table& table_of(const h8_periph* p) {
  static const decode_table t3002 = build3002();
  static const decode_table t3334 = build3334();
  return p->kind == H8P_3002 ? t3002 : t3334;
}

// ---- serial channels ---------------------------------------------------------------
enum : u8 {
  SSR_TDRE = 0x80,
  SSR_RDRF = 0x40,
  SSR_ORER = 0x20,
  SSR_FER = 0x10,
  SSR_PER = 0x08,
  SSR_TEND = 0x04,
  SCR_TIE = 0x80,
  SCR_RIE = 0x40,
  SCR_TE = 0x20,
  SCR_RE = 0x10,
  SCR_TEIE = 0x04,
  SCR_CKE1 = 0x02,
  SMR_CLOCKED = 0x80,
};

inline bool clocked(const h8_sci& s) { return (s.smr & SMR_CLOCKED) != 0; }

s64 bit_time(const h8_sci& s) {
  if (s.scr & SCR_CKE1) return s.ext_bit_time ? s.ext_bit_time : 147;
  const int cks = s.smr & 3;
  return s64(s.brr + 1) << (clocked(s) ? 2 * cks + 2 : 2 * cks + 5);
}

s64 frame_bits(const h8_sci& s) {
  return 10 + ((s.smr & 0x40) ? 0 : 1) + ((s.smr & 0x20) ? 1 : 0) - ((s.smr & 0x08) ? 0 : 1);
}

// States from the end of the data bits to the end of the frame.
s64 stop_states(const h8_sci& s, s64 bt) {
  if (clocked(s)) return 0;
  return (s.smr & 0x08) ? 2 * bt : bt;
}

inline s64 round_up(s64 t, s64 period) {
  if (period < 1) period = 1;
  return ((t + period - 1) / period) * period;
}

void sci_tx_start(h8_periph* p, int ch, s64 t, u8 byte, bool from_tdr) {
  h8_sci& s = p->sci[ch];
  const s64 bt = bit_time(s);
  const bool was_busy = s.tx_busy != 0;
  s.tx_shift = byte;
  if (from_tdr) s.ssr |= SSR_TDRE;
  if (!was_busy) t = round_up(t, clocked(s) ? bt / 2 : bt / 16);
  s.tx_busy = 1;
  s.tx_in_stop = 0;
  if (!clocked(s)) {
    s.tx_end = t + frame_bits(s) * bt;
    return;
  }
  s.tx_end = t + 8 * bt + ((was_busy && from_tdr) ? bt : 0);
  if ((s.scr & SCR_RE) && !s.rx_clocked && (s.ssr & (SSR_ORER | SSR_FER | SSR_PER)) == 0) {
    s.rx_clocked = 1;
    s.rx_end = s.tx_end;
  }
}

void sci_sync_rx_start(h8_periph* p, int ch) {
  h8_sci& s = p->sci[ch];
  if (s.rx_clocked || !clocked(s) || (s.scr & (SCR_TE | SCR_RE)) != SCR_RE) return;
  if (s.ssr & (SSR_ORER | SSR_FER | SSR_PER)) return;
  const s64 bt = bit_time(s);
  s.rx_clocked = 1;
  s.rx_end = round_up(p->time, bt / 2) + 8 * bt;
}

void sci_received(h8_sci& s, u8 byte) {
  if (s.ssr & SSR_RDRF) {
    s.ssr |= SSR_ORER;
    return;
  }
  s.rdr = byte;
  s.ssr |= SSR_RDRF;
}

enum { EV_NONE, EV_TX, EV_RX, EV_QUEUE };

void sci_sync(h8_periph* p, int ch, s64 now) {
  h8_sci& s = p->sci[ch];
  for (int k = 0; k < kMaxSciEvents; ++k) {
    const s64 bt = bit_time(s);
    int ev = EV_NONE;
    s64 t = kNever;
    bool tx_data = false;
    if (s.tx_busy) {
      tx_data = !s.tx_in_stop;
      t = tx_data ? s.tx_end - stop_states(s, bt) : s.tx_end;
      ev = EV_TX;
    }
    if (s.rx_clocked && (ev == EV_NONE || (tx_data ? s.rx_end < t : s.rx_end <= t))) {
      ev = EV_RX;
      t = s.rx_end;
    }
    if (s.rx_count && (ev == EV_NONE || s.rx_time[s.rx_head] < t)) {
      ev = EV_QUEUE;
      t = s.rx_time[s.rx_head];
    }
    if (ev == EV_NONE || t > now) return;

    if (ev == EV_TX && tx_data) {
      s.tx_in_stop = 1;
      if (!clocked(s)) {
        if (p->sci_tx) p->sci_tx(p->user, ch, s.tx_shift, t + bt / 2);
        if ((s.scr & SCR_TE) && !(s.ssr & SSR_TDRE)) {
          s.tx_next = s.tdr;
          s.tx_next_latched = 1;
          s.ssr |= SSR_TDRE;
        }
      } else if (p->sync_tx) {
        p->sync_tx(p->user, ch, s.tx_shift);
      }
    } else if (ev == EV_TX) {
      if (s.tx_next_latched) {
        s.tx_next_latched = 0;
        sci_tx_start(p, ch, s.tx_end, s.tx_next, false);
      } else if ((s.scr & SCR_TE) && !(s.ssr & SSR_TDRE)) {
        sci_tx_start(p, ch, s.tx_end, s.tdr, true);
      } else {
        s.tx_busy = 0;
        s.ssr |= SSR_TEND;
      }
    } else if (ev == EV_RX) {
      s.rx_clocked = 0;
      if (s.scr & SCR_RE) sci_received(s, p->sync_rx ? p->sync_rx(p->user, ch) : 0xFF);
    } else {
      const u8 byte = s.rx_queue[s.rx_head];
      s.rx_head = (s.rx_head + 1) & 255;
      --s.rx_count;
      if ((s.scr & SCR_RE) && !clocked(s)) sci_received(s, byte);
    }
  }
}

u8 sci_read(h8_periph* p, int ch, int field) {
  h8_sci& s = p->sci[ch];
  switch (field) {
    case 0:
      return s.smr;
    case 1:
      return s.brr;
    case 2:
      return s.scr;
    case 3:
      return s.tdr;
    case 4:
      s.ssr_read = s.ssr;
      return s.ssr;
    default:
      return s.rdr;
  }
}

void sci_write(h8_periph* p, int ch, int field, u8 v) {
  h8_sci& s = p->sci[ch];
  switch (field) {
    case 0:
      s.smr = v;
      break;
    case 1:
      s.brr = v;
      break;
    case 2:
      s.scr = v;
      if (!(v & SCR_RE)) s.rx_clocked = 0;
      break;
    case 3:
      s.tdr = v;
      break;
    case 4: {
      u8 n = s.ssr;
      if ((s.scr & SCR_TE) && (s.ssr & SSR_TDRE) && (s.ssr_read & SSR_TDRE) && !(v & SSR_TDRE))
        n &= u8(~(SSR_TDRE | SSR_TEND));
      const u8 clearable = SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER;
      n &= u8(~(clearable & s.ssr_read & ~v));
      n = u8((n & ~1u) | (v & 1u));
      s.ssr = n;
      s.ssr_read &= n;
      if (!s.tx_busy && !(s.ssr & SSR_TDRE)) sci_tx_start(p, ch, p->time, s.tdr, true);
      break;
    }
    default:
      break;  // RDR is read-only
  }
  sci_sync_rx_start(p, ch);
}

// ---- timers -----------------------------------------------------------------------
const s64 itu_div[4] = {1, 2, 4, 8};
const s64 frt_div[3] = {2, 8, 32};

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

void adc_sync(h8_periph* p, s64 now) {
  for (int k = 0; k < 64 && (p->adcsr & 0x20) && p->ad_end <= now; ++k) {
    const int ch = p->adcsr & 7;
    if (!p->adc_in) {
      for (auto& r : p->ad_result) r = 0;
    } else if (!(p->adcsr & 0x10)) {
      p->ad_result[ch & 3] = u16(p->adc_in(p->user, ch) & 0x3FF);
    } else {
      for (int i = 0; i <= (ch & 3); ++i) p->ad_result[i] = u16(p->adc_in(p->user, (ch & 4) | i) & 0x3FF);
    }
    p->adcsr |= 0x80;
    if (!(p->adcsr & 0x10)) {
      p->adcsr &= u8(~0x20);
    } else {
      p->ad_end += (p->adcsr & 0x08) ? 134 : 266;
    }
  }
  // A scan that fell further behind than one sync runs skips the rest of the
  // scans due (they would read the inputs of now, as the last one did) and
  // keeps its grid: the next end is the first one after now.
  if ((p->adcsr & 0x20) && p->ad_end <= now) {
    const s64 period = (p->adcsr & 0x08) ? 134 : 266;
    p->ad_end += period * ((now - p->ad_end) / period + 1);
  }
}

// ---- ports ---------------------------------------------------------------------------
void port_out_dr(h8_periph* p, int c) {
  if (p->port_out) p->port_out(p->user, c, u8((~p->ddr[c] | p->dr[c]) & ~p->fixed[c]), u8(p->ddr[c] & ~p->fixed[c]));
}

u8 port_read(h8_periph* p, int c) {
  u8 v = u8((p->dr[c] & p->ddr[c]) | p->fixed[c]);
  if (u8(p->ddr[c] | p->fixed[c]) != 0xFF) {
    const u8 pins = p->port_in ? p->port_in(p->user, c) : 0xFF;
    v = u8(v | (pins & ~p->ddr[c]));
  }
  return v;
}

// ---- interrupts -------------------------------------------------------------------
inline bool sci_req(const h8_sci& s, int which) {
  switch (which) {
    case 0:
      return (s.scr & SCR_RIE) && (s.ssr & (SSR_ORER | SSR_FER | SSR_PER));
    case 1:
      return (s.scr & SCR_RIE) && (s.ssr & SSR_RDRF);
    case 2:
      return (s.scr & SCR_TIE) && (s.ssr & SSR_TDRE);
    default:
      return (s.scr & SCR_TEIE) && (s.ssr & SSR_TEND);
  }
}

// Priority bit of an H8/3002 vector.
bool priority3002(const h8_periph* p, int v) {
  auto a = [p](int b) { return (p->ipra >> b) & 1; };
  auto b = [p](int n) { return (p->iprb >> n) & 1; };
  if (v == 12) return a(7);
  if (v == 13) return a(6);
  if (v <= 15) return a(5);
  if (v <= 17) return a(4);
  if (v <= 23) return a(3);
  if (v <= 27) return a(2);
  if (v <= 31) return a(1);
  if (v <= 35) return a(0);
  if (v <= 39) return b(7);
  if (v <= 43) return b(6);
  if (v <= 51) return b(5);
  if (v <= 55) return b(3);
  if (v <= 59) return b(2);
  return b(1);
}

// Lowest requesting vector (only those with the priority bit set when
// `prio_only`), or -1.
int lowest3002(const h8_periph* p, bool prio_only) {
  auto ok = [&](int v) { return !prio_only || priority3002(p, v); };
  const u8 irq = p->isr & p->ier & 0x3F;
  for (int n = 0; irq && n < 6; ++n)
    if ((irq >> n & 1) && ok(12 + n)) return 12 + n;
  for (int n = 0; n < 5; ++n) {
    const u8 req = p->itu[n].tsr & p->itu[n].tier & 7;
    for (int k = 0; req && k < 3; ++k)
      if ((req >> k & 1) && ok(24 + 4 * n + k)) return 24 + 4 * n + k;
  }
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < 4; ++k)
      if (sci_req(p->sci[ch], k) && ok(52 + 4 * ch + k)) return 52 + 4 * ch + k;
  if ((p->adcsr & 0xC0) == 0xC0 && ok(60)) return 60;
  return -1;
}

int lowest3334(const h8_periph* p) {
  const u8 irq = p->isr & p->ier;
  for (int n = 0; irq && n < 8; ++n)
    if (irq >> n & 1) return 4 + n;
  for (int n = 0; n < 2; ++n) {
    const u8 req = p->tmr[n].tcsr & p->tmr[n].tcr & 0xE0;
    if (req & 0x40) return 19 + 3 * n;
    if (req & 0x80) return 20 + 3 * n;
    if (req & 0x20) return 21 + 3 * n;
  }
  for (int ch = 0; ch < 2; ++ch)
    for (int k = 0; k < 4; ++k)
      if (sci_req(p->sci[ch], k)) return 27 + 4 * ch + k;
  if ((p->adcsr & 0xC0) == 0xC0) return 35;
  return -1;
}

inline s64 adc_period(const h8_periph* p, u8 csr) {
  (void)p;
  return (csr & 0x08) ? 134 : 266;
}

}  // namespace

void h8p_init(h8_periph* p, s32 kind, h8_cpu* cpu, void* user) {
  std::memset(static_cast<void*>(p), 0, sizeof *p);
  p->kind = kind;
  p->cpu = cpu;
  p->user = user;
}

void h8p_reset(h8_periph* p) {
  p->time = p->cpu->states;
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
}

void h8p_sync(h8_periph* p) {
  const s64 now = p->cpu->states;
  if (now <= p->time) return;
  timers_sync(p, p->time, now);
  p->time = now;
  // Serial events may start frames at their own (earlier) times; the clock
  // they read is the event's, so the peripheral time is already `now`.
  for (int ch = 0; ch < 2; ++ch) {
    const h8_sci& s = p->sci[ch];
    if (s.tx_busy || s.rx_clocked || s.rx_count) sci_sync(p, ch, now);
  }
  if (p->adcsr & 0x20) adc_sync(p, now);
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
  return best < 2 ? 1 : s32(best);
}

int h8p_owns(const h8_periph* p, u32 addr) {
  if (p->kind == H8P_3002) return addr >= 0xFFFF1Cu && addr <= 0xFFFFFFu;
  return addr >= 0xFF80u && addr <= 0xFFFFu;
}

u8 h8p_read(h8_periph* p, u32 addr) {
  h8p_sync(p);
  const int a = addr & 0xFF;
  const reg_slot& r = table_of(p).slot[a];
  const bool is3002 = p->kind == H8P_3002;
  switch (r.cls) {
    case RG_DDR:
      return 0xFF;
    case RG_DR:
      return port_read(p, r.unit);
    case RG_ITU: {
      const h8_itu& t = p->itu[r.unit];
      switch (r.field) {
        case 0:
          return t.tcr | 0x80;
        case 1:
          return t.tior | 0x88;
        case 2:
          return t.tier | 0xF8;
        case 3:
          return t.tsr | 0xF8;
        case 4:
          return u8(t.tcnt >> 8);
        case 5:
          return u8(t.tcnt);
        case 6:
          return u8(t.gra >> 8);
        case 7:
          return u8(t.gra);
        case 8:
          return u8(t.grb >> 8);
        default:
          return u8(t.grb);
      }
    }
    case RG_TSTR:
      return p->tstr | 0xE0;
    case RG_TSNC:
      return p->tsnc | 0xE0;
    case RG_TMDR:
      return p->tmdr | 0x80;
    case RG_TFCR:
      return p->tfcr | 0xC0;
    case RG_TOER:
      return p->toer | 0xC0;
    case RG_TOCR:
      return p->tocr | 0xEC;
    case RG_FRT_TIER:
      return p->frt_tier | 0x01;
    case RG_FRT_TCSR:
      return p->frt_tcsr;
    case RG_FRC_H:
      return u8(p->frc >> 8);
    case RG_FRC_L:
      return u8(p->frc);
    case RG_FRT_TCR:
      return p->frt_tcr;
    case RG_TMR: {
      const h8_tmr& t = p->tmr[r.unit];
      switch (r.field) {
        case 0:
          return t.tcr;
        case 1:
          return t.tcsr | 0x10;
        case 2:
          return t.tcora;
        case 3:
          return t.tcorb;
        default:
          return t.tcnt;
      }
    }
    case RG_STCR:
      return p->stcr;
    case RG_SYSCR:
      return p->syscr;
    case RG_ISCR:
      return is3002 ? p->iscr | 0xC0 : p->iscr;
    case RG_IER:
      return is3002 ? p->ier | 0xC0 : p->ier;
    case RG_ISR:
      return p->isr | 0xC0;
    case RG_IPRA:
      return p->ipra;
    case RG_IPRB:
      return p->iprb | 0x10;
    case RG_SCI:
      return sci_read(p, r.unit, r.field);
    case RG_WDT_TCSR:
      return p->wdt_tcsr | 0x10 | (is3002 ? 0x08 : 0);
    case RG_WDT_TCNT:
      return p->wdt_tcnt;
    case RG_ADDR: {
      const u16 v = p->ad_result[r.field >> 1];
      return (r.field & 1) ? u8((v << 6) & 0xC0) : u8(v >> 2);
    }
    case RG_ADCSR:
      return p->adcsr;
    case RG_ADCR:
      return p->adcr;
    default:
      return p->raw[a];
  }
}

void h8p_write(h8_periph* p, u32 addr, u8 v) {
  h8p_sync(p);
  const int a = addr & 0xFF;
  p->raw[a] = v;
  const reg_slot& r = table_of(p).slot[a];
  const bool is3002 = p->kind == H8P_3002;
  switch (r.cls) {
    case RG_DDR: {
      const int c = r.unit;
      p->ddr[c] = u8(v | p->fixed[c]);
      if (p->port_out)
        p->port_out(p->user, c, u8((~(v | p->fixed[c]) | p->dr[c]) & ~p->fixed[c]), u8(v & ~p->fixed[c]));
      break;
    }
    case RG_DR:
      p->dr[r.unit] = v;
      port_out_dr(p, r.unit);
      break;
    case RG_ITU: {
      h8_itu& t = p->itu[r.unit];
      switch (r.field) {
        case 0:
          t.tcr = v & 0x7F;
          break;
        case 1:
          t.tior = v & 0x77;
          break;
        case 2:
          t.tier = v & 7;
          break;
        case 3:
          t.tsr &= u8(v | 0xF8);
          break;
        case 4:
          t.tcnt = u16((t.tcnt & 0x00FF) | (v << 8));
          break;
        case 5:
          t.tcnt = u16((t.tcnt & 0xFF00) | v);
          break;
        case 6:
          t.gra = u16((t.gra & 0x00FF) | (v << 8));
          break;
        case 7:
          t.gra = u16((t.gra & 0xFF00) | v);
          break;
        case 8:
          t.grb = u16((t.grb & 0x00FF) | (v << 8));
          break;
        default:
          t.grb = u16((t.grb & 0xFF00) | v);
          break;
      }
      break;
    }
    case RG_TSTR:
      p->tstr = v & 0x1F;
      break;
    case RG_TSNC:
      p->tsnc = v & 0x1F;
      break;
    case RG_TMDR:
      p->tmdr = v & 0x7F;
      break;
    case RG_TFCR:
      p->tfcr = v & 0x3F;
      break;
    case RG_TOER:
      p->toer = v & 0x3F;
      break;
    case RG_TOCR:
      p->tocr = v & 0x13;
      break;
    case RG_FRT_TIER:
      p->frt_tier = v;
      break;
    case RG_FRT_TCSR:
      p->frt_tcsr = u8(v & (p->frt_tcsr | 1));
      break;
    case RG_FRC_H:
      p->frc = u16((p->frc & 0x00FF) | (v << 8));
      break;
    case RG_FRC_L:
      p->frc = u16((p->frc & 0xFF00) | v);
      break;
    case RG_FRT_TCR:
      p->frt_tcr = v;
      break;
    case RG_TMR: {
      h8_tmr& t = p->tmr[r.unit];
      switch (r.field) {
        case 0:
          t.tcr = v;
          break;
        case 1:
          t.tcsr = u8((v & 0x1F) | (v & t.tcsr & 0xE0));
          break;
        case 2:
          t.tcora = v;
          break;
        case 3:
          t.tcorb = v;
          break;
        default:
          t.tcnt = v;
          break;
      }
      break;
    }
    case RG_STCR:
      p->stcr = v;
      break;
    case RG_SYSCR:
      p->syscr = v;
      break;
    case RG_ISCR:
      p->iscr = is3002 ? v & 0x3F : v;
      break;
    case RG_IER:
      p->ier = is3002 ? v & 0x3F : v;
      break;
    case RG_ISR:
      p->isr &= v;
      break;
    case RG_IPRA:
      p->ipra = v;
      break;
    case RG_IPRB:
      p->iprb = v & 0xEE;
      break;
    case RG_SCI:
      sci_write(p, r.unit, r.field, v);
      break;
    case RG_ADCSR: {
      const u8 old = p->adcsr;
      p->adcsr = u8((v & 0x7F) | (v & old & 0x80));
      if (!(old & 0x20) && (v & 0x20)) p->ad_end = p->time + adc_period(p, v);
      break;
    }
    case RG_ADCR:
      p->adcr = v & 0x80;
      break;
    default:
      break;  // watchdog byte writes, A/D results and the rest: raw only
  }
}

void h8p_write_word(h8_periph* p, u32 addr, u16 value) {
  if ((addr & 0xFF) != 0xA8) {
    h8p_write(p, addr, u8(value >> 8));
    h8p_write(p, addr + 1, u8(value));
    return;
  }
  h8p_sync(p);
  p->raw[0xA8] = u8(value >> 8);
  p->raw[0xA9] = u8(value);
  if ((value >> 8) == 0x5A) p->wdt_tcnt = u8(value);
  if ((value >> 8) == 0xA5) p->wdt_tcsr = u8(value);
}

int h8p_irq(h8_periph* p, int* ui) {
  *ui = 0;
  const u8 ccr = p->cpu->ccr;
  if (p->kind == H8P_3334) {
    if (ccr & CCR_I) return -1;
    return lowest3334(p);
  }
  if (p->syscr & 0x08) {
    if (ccr & CCR_I) return -1;
    return lowest3002(p, false);
  }
  if ((ccr & CCR_I) && (ccr & CCR_UI)) return -1;
  const int v = lowest3002(p, true);
  if (v >= 0) {
    *ui = 1;
    return v;
  }
  if (ccr & CCR_I) return -1;
  return lowest3002(p, false);
}

void h8p_irq_taken(h8_periph* p, int vector) {
  const int first = p->kind == H8P_3002 ? 12 : 4;
  const int count = p->kind == H8P_3002 ? 6 : 8;
  const int n = vector - first;
  if (n >= 0 && n < count && (p->iscr >> n & 1)) p->isr &= u8(~(1 << n));
}

void h8p_set_irq_pin(h8_periph* p, int n, int level) {
  if (n < 0 || n > 7) return;
  const u8 bit = u8(1 << n);
  const bool was = (p->irq_pins & bit) != 0;
  p->irq_pins = level ? u8(p->irq_pins | bit) : u8(p->irq_pins & ~bit);
  if (p->iscr & bit) {
    if (!was && level) p->isr |= bit;
  } else {
    p->isr = level ? u8(p->isr | bit) : u8(p->isr & ~bit);
  }
}

void h8p_adtrg(h8_periph* p, int level) {
  if (level == p->adtrg) return;
  p->adtrg = level;
  if (level == 0 && (p->adcr & 0x80) && !(p->adcsr & 0x20)) {
    p->adcsr |= 0x20;
    p->ad_end = p->time + adc_period(p, p->adcsr);
  }
}

void h8p_sci_receive(h8_periph* p, int channel, u8 byte, s64 time) {
  h8_sci& s = p->sci[channel & 1];
  if (s.rx_count >= 256) return;
  const u32 at = (s.rx_head + s.rx_count) & 255;
  s.rx_queue[at] = byte;
  s.rx_time[at] = time;
  ++s.rx_count;
}

void h8p_port_changed(h8_periph*) {}
