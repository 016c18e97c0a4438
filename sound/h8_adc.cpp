// A/D converter of the H8 on-chip peripherals: single and scan conversions,
// started by the program or by the trigger pin.
#include "sound/h8_periph.h"
#include "sound/h8_periph_units.h"

namespace h8pu {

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

}  // namespace h8pu

using h8pu::adc_period;

void h8p_adtrg(h8_periph* p, int level) {
  if (level == p->adtrg) return;
  p->adtrg = level;
  if (level == 0 && (p->adcr & 0x80) && !(p->adcsr & 0x20)) {
    p->adcsr |= 0x20;
    p->ad_end = p->time + adc_period(p, p->adcsr);
    h8p_plan(p);
  }
}
