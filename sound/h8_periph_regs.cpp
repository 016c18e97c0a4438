// Register access of the H8 on-chip peripherals: the address decode of each
// processor's register page and the reads and writes of every register.
#include "sound/h8_periph.h"
#include "sound/h8_periph_units.h"

namespace {

using namespace h8pu;

// ---- register decode ---------------------------------------------------------------
enum : u8 {
  // Must stay zero: the tables start zero-filled, so an address that no `put` names falls into
  // this class and is served from `raw`.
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

// What one address of the register page means: the class picks the case in h8p_read and h8p_write,
// and the other two bytes are its arguments there.
struct reg_slot {
  u8 cls;
  u8 unit;   // port number, timer or channel
  u8 field;  // register within the unit
};

// Indexed by the low byte of the address, so every lookup is in range without a check.
struct decode_table {
  reg_slot slot[256];
};

// The address is cut to its low byte, and a later call for the same address replaces the earlier
// one.
void put(decode_table& t, int a, u8 cls, u8 unit = 0, u8 field = 0) { t.slot[a & 0xFF] = reg_slot{cls, unit, field}; }

// Registers that sit at the same place in both processors, plus the two serial channels, whose
// base addresses differ and are passed in.
void put_common(decode_table& t, int sci0, int sci1) {
  for (int f = 0; f < 6; ++f) {
    put(t, sci0 + f, RG_SCI, 0, u8(f));
    put(t, sci1 + f, RG_SCI, 1, u8(f));
  }
  put(t, 0xA8, RG_WDT_TCSR);
  put(t, 0xA9, RG_WDT_TCNT);
  // Four results of two bytes each: field / 2 is the result, and an odd field is its low byte.
  for (int i = 0; i < 8; ++i) put(t, 0xE0 + i, RG_ADDR, 0, u8(i));
  put(t, 0xE8, RG_ADCSR);
  put(t, 0xE9, RG_ADCR);
}

decode_table build3002() {
  decode_table t{};
  for (const auto& r : ports3002) {
    // A port without a direction register has -1 here; unchecked, `put` would turn that into
    // address 0xFF.
    if (r.ddr >= 0) put(t, r.ddr, RG_DDR, u8(r.port));
    put(t, r.dr, RG_DR, u8(r.port));
  }
  // Ten bytes per timer: four control registers, then the counter and the two compare registers,
  // high byte first. The last timer does not follow on from the fourth, since 0x90 and 0x91 hold
  // TOER and TOCR.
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

// Addresses left out here, such as 0x94 and 0x95, stay plain storage in `raw`.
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

// Built once at program start from port tables defined in another source file. That works because
// those tables are constant-initialised; tables filled by start-up code might not be ready yet.
const decode_table t3002 = build3002();
const decode_table t3334 = build3334();

const decode_table& table_of(const h8_periph* p) { return p->kind == H8P_3002 ? t3002 : t3334; }

}  // namespace

// Registers that show a counter (or the free-running timer's overflow flag,
// which is no event): their reads bring the counters up to the CPU's clock.
static inline bool shows_count(u8 cls) {
  // Decided by class, not by field, so reading even a timer's control register brings the counters
  // up to the clock.
  return cls == RG_ITU || cls == RG_TMR || cls == RG_FRC_H || cls == RG_FRC_L || cls == RG_FRT_TCSR;
}

// Unused bits are ORed in as 1 on the way out rather than stored, so the model's own fields hold
// only bits that mean something. After a reset, for example, a 16-bit timer's TCR is 0 and reads
// as 0x80.
u8 h8p_read(h8_periph* p, u32 addr) {
  const int a = addr & 0xFF;
  const reg_slot& r = table_of(p).slot[a];
  // Between the model's changes only the counters run, so any other register
  // reads the same whether the model is brought up to the clock or not.
  if (shows_count(r.cls))
    h8p_sync(p);
  else
    h8p_catch_up(p);
  const bool is3002 = p->kind == H8P_3002;
  switch (r.cls) {
    case RG_DDR:
      // The direction registers cannot be read back; the real value stays in `ddr`.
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
      // The H8/3002 uses six of these bits, so the upper two read as 1; the H8/3334 uses all
      // eight.
      return is3002 ? p->iscr | 0xC0 : p->iscr;
    case RG_IER:
      return is3002 ? p->ier | 0xC0 : p->ier;
    case RG_ISR:
      // Needs no test of the processor, because only the H8/3002's table holds this class.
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
      // The 10-bit result is left-aligned over two bytes: 0x2A5 reads as 0xA9, then 0x40.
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

// The catch-up comes first so that everything up to this moment runs under the old settings. The
// new value is then applied, and h8p_plan at the end works out the event times again, since the
// old ones may no longer hold.
void h8p_write(h8_periph* p, u32 addr, u8 v) {
  h8p_sync(p);
  const int a = addr & 0xFF;
  // Kept for every address, but read back only for those of class RG_RAW.
  p->raw[a] = v;
  const reg_slot& r = table_of(p).slot[a];
  const bool is3002 = p->kind == H8P_3002;
  switch (r.cls) {
    case RG_DDR: {
      const int c = r.unit;
      // Fixed bits stay set in the direction register whatever the program writes.
      p->ddr[c] = u8(v | p->fixed[c]);
      // Pins set as inputs are reported as 1 and left out of the mask. On port 6 (fixed 0x80),
      // writing 0x03 with 0x01 in the data register reports pins 0x7D and mask 0x03.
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
          // A flag is cleared by writing 0 and kept by writing 1; a write can never set one. With
          // flags 5, writing 0xFE leaves 4.
          t.tsr &= u8(v | 0xF8);
          break;
        case 4:
          // Each half is replaced on its own and the other half kept, so a byte write takes effect
          // at once.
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
      // Bit 0 is an ordinary bit and takes the written value; the others can only be cleared. From
      // 0x80, writing 0x81 gives 0x81 and writing 0x02 gives 0.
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
          // The low five bits are stored as written, while the top three are flags that can only
          // be cleared: from 0xC0, writing 0x5F gives 0x5F, dropping bit 7.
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
      // Writing 0 clears a request flag, and writing 1 leaves it as it was.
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
      // Bit 7 is a flag that a write can clear but not set.
      p->adcsr = u8((v & 0x7F) | (v & old & 0x80));
      // Only a 0 to 1 change of the start bit begins a conversion; writing 1 again while one runs
      // keeps its end time. At time 1000, writing 0x28 sets the end to 1134. `time` is the CPU's
      // clock here because of the catch-up above.
      if (!(old & 0x20) && (v & 0x20)) p->ad_end = p->time + adc_period(p, v);
      break;
    }
    case RG_ADCR:
      p->adcr = v & 0x80;
      break;
    default:
      break;  // watchdog byte writes, A/D results and the rest: raw only
  }
  // Port pins change no time; every other register may.
  if (r.cls != RG_DR && r.cls != RG_DDR) h8p_plan(p);
}

// A word goes in as two byte writes, high byte first, except at the watchdog's address, where the
// high byte selects the register and the low byte is the value.
void h8p_write_word(h8_periph* p, u32 addr, u16 value) {
  if ((addr & 0xFF) != 0xA8) {
    h8p_write(p, addr, u8(value >> 8));
    h8p_write(p, addr + 1, u8(value));
    return;
  }
  h8p_sync(p);
  p->raw[0xA8] = u8(value >> 8);
  p->raw[0xA9] = u8(value);
  // 0x5A12 sets the counter to 0x12 and 0xA512 sets the control register to 0x12; any other high
  // byte changes only `raw`. No new plan is needed, as h8p_plan takes nothing from the watchdog.
  if ((value >> 8) == 0x5A) p->wdt_tcnt = u8(value);
  if ((value >> 8) == 0xA5) p->wdt_tcsr = u8(value);
}
