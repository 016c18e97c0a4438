// Interrupt controller of the H8 on-chip peripherals: which request the CPU
// takes (vector order, the H8/3002's priority bits and UI mask), the IRQ
// pins and their edge or level sense.
#include "sound/h8_cpu.h"
#include "sound/h8_periph.h"
#include "sound/h8_periph_units.h"

namespace {

using namespace h8pu;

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

// Whether any H8/3002 source requests its interrupt (masks and priorities
// aside): when none does, the run loop has nothing to choose.
bool any3002(const h8_periph* p) {
  if (p->isr & p->ier & 0x3F) return true;
  for (const h8_itu& t : p->itu)
    if (t.tsr & t.tier & 7) return true;
  for (const h8_sci& s : p->sci)
    if (sci_req(s, 0) || sci_req(s, 1) || sci_req(s, 2) || sci_req(s, 3)) return true;
  return (p->adcsr & 0xC0) == 0xC0;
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
}  // namespace

int h8p_irq(h8_periph* p, int* ui) {
  *ui = 0;
  const u8 ccr = p->cpu->ccr;
  if (p->kind == H8P_3334) {
    if (ccr & CCR_I) return -1;
    return lowest3334(p);
  }
  if (!any3002(p)) return -1;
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
