// What the units of the H8 on-chip peripheral model share among their files:
// the serial channels' flag bits, the port tables and each unit's catch-up,
// register and interrupt-request steps, called by the model's register
// access, its catch-up and its interrupt controller.
#pragma once
#include <cstdint>

#include "sound/h8_periph.h"
#include "sound/h8_serial_bits.h"

namespace h8pu {

constexpr s64 kNever = INT64_MAX;

// ---- serial channels (h8_serial.cpp) ----------------------------------------------
inline bool clocked(const h8_sci& s) { return (s.smr & SMR_CLOCKED) != 0; }
s64 bit_time(const h8_sci& s);
// States from the end of the data bits to the end of the frame.
s64 stop_states(const h8_sci& s, s64 bt);
// Runs the channel's transmit, receive and queue events up to `now`.
void sci_sync(h8_periph* p, int ch, s64 now);
u8 sci_read(h8_periph* p, int ch, int field);
void sci_write(h8_periph* p, int ch, int field, u8 v);
// Whether the channel requests its interrupt `which`: 0 receive error,
// 1 receive full, 2 transmit empty, 3 transmit end.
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

// ---- timers (h8_timers.cpp) ----------------------------------------------------------
extern const s64 itu_div[4];
// Divider of an 8-bit timer, 0 when it does not count internally.
s64 t8_div(const h8_periph* p, int n);
// Counts the timers from state `from` to state `to`.
void timers_sync(h8_periph* p, s64 from, s64 to);

// ---- A/D converter (h8_adc.cpp) ------------------------------------------------------
void adc_sync(h8_periph* p, s64 now);
inline s64 adc_period(const h8_periph* p, u8 csr) {
  (void)p;
  return (csr & 0x08) ? 134 : 266;
}

// ---- ports (h8_ports.cpp) -------------------------------------------------------------
struct port_row {
  int port;
  int ddr;  // low address byte of DDR, -1 when the port has none
  int dr;
};

extern const port_row ports3002[7];
extern const port_row ports3334[9];
void port_out_dr(h8_periph* p, int c);
u8 port_read(h8_periph* p, int c);

}  // namespace h8pu
