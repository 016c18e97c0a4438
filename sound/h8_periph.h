// On-chip peripherals of the two H8 processors, timed in their CPU's states:
// H8/3002 (sound CPU: five 16-bit timers) and H8/3334 (I/O board: the
// free-running timer and two 8-bit timers); both have two serial channels with
// timed receive queues, the A/D converter, the interrupt controller and ports.
// The model is brought up to date lazily (by the run loop once something is
// due, and at register accesses) and tells the run loop how long the CPU may
// run before its next event.
#pragma once
#include "core/types.h"
#include "sound/h8_cpu.h"

enum : s32 { H8P_3002 = 0, H8P_3334 = 1 };

struct h8_sci {
  u8 smr, brr, scr, tdr, ssr, rdr;
  u8 ssr_read;       // SSR at the program's last read: flags clear only if read as 1
  u32 ext_bit_time;  // states per bit with the external clock (CKE1); 0 means 147
  u32 tx_busy;
  u32 tx_in_stop;  // the data bits of the current frame are out
  u32 tx_next_latched;
  s64 tx_end;  // the current frame (stop bits included) ends
  u8 tx_shift, tx_next;
  u32 rx_clocked;
  s64 rx_end;
  u8 rx_queue[256];
  s64 rx_time[256];
  u32 rx_head, rx_count;
};

struct h8_itu {
  u8 tcr, tior, tier, tsr;
  u16 tcnt, gra, grb;
};

struct h8_tmr {
  u8 tcr, tcsr, tcora, tcorb, tcnt;
};

struct h8_periph {
  s32 kind;
  h8_cpu* cpu;
  s64 time;  // the counters are current up to this state count
  // The CPU's clock at the last catch-up, done or found not needed: events
  // that fall due at or before it (a byte queued with an earlier time) wait
  // until the clock moves on.
  s64 synced;
  // Kept by every change of the model's state: the first state from which a
  // catch-up does more than count the timers (a compare point or a wrap of a
  // counting timer, a serial event, the end of a conversion), and the state of
  // the next event that ends the CPU's run (an enabled timer interrupt, a
  // serial event, the end of a conversion). Until `due` both stay true while
  // the counters run.
  s64 due, next_at;
  void* user;
  u8 (*port_in)(void* user, int port);
  void (*port_out)(void* user, int port, u8 pins, u8 mask);
  void (*sci_tx)(void* user, int channel, u8 byte, s64 time);
  u8 (*sync_rx)(void* user, int channel);
  void (*sync_tx)(void* user, int channel, u8 byte);
  // interrupt controller
  u8 ier, isr, iscr, ipra, iprb, syscr;
  u8 irq_pins;  // bit n = IRQn asserted
  // ports 1-11 (10 = A, 11 = B)
  u8 dr[12], ddr[12], fixed[12];
  // H8/3002 ITU
  h8_itu itu[5];
  u8 tstr, tsnc, tmdr, tfcr, toer, tocr;
  // H8/3334 free-running timer and 8-bit timers
  u16 frc;
  u8 frt_tcr, frt_tier, frt_tcsr;
  h8_tmr tmr[2];
  u8 stcr;
  h8_sci sci[2];
  // A/D
  u8 adcsr, adcr;
  u16 ad_result[4];
  s64 ad_end;
  s32 adtrg;
  u16 (*adc_in)(void* user, int channel);
  // watchdog (stored only)
  u8 wdt_tcsr, wdt_tcnt;
  u8 raw[256];
};

void h8p_init(h8_periph* p, s32 kind, h8_cpu* cpu, void* user);
void h8p_reset(h8_periph* p);
// Brings the counters up to the CPU's clock and, once the clock has moved on
// since the last catch-up, the serial channels and the converter too.
void h8p_sync(h8_periph* p);
// Works out `due` and `next_at` from the state at `time`; every change of the
// state other than the counters running calls it (the functions below do).
void h8p_plan(h8_periph* p);
// The catch-up of the run loop: brings the model up to the CPU's clock only
// from `due` on; before that the state the CPU can see is the same either way
// (the counters are brought up by the next register access or catch-up).
inline void h8p_catch_up(h8_periph* p) {
  const s64 now = p->cpu->states;
  if (now >= p->due)
    h8p_sync(p);
  else if (now > p->synced)
    p->synced = now;
}
// States the CPU may run before its next event (1-4096), with the model
// current at the CPU's clock.
s32 h8p_next_event(h8_periph* p);
// The same from what the model keeps, at a clock no later than `due` and
// with no interrupt entered since the model was last current: the value
// h8p_next_event would give after a catch-up.
inline s32 h8p_time_to_event(const h8_periph* p) {
  s64 best = p->next_at - p->cpu->states;
  if (best > 4096) best = 4096;
  return best < 2 ? 1 : s32(best);
}
// Whether the address is in the processor's register page.
inline int h8p_owns(const h8_periph* p, u32 addr) {
  if (p->kind == H8P_3002) return addr >= 0xFFFF1Cu && addr <= 0xFFFFFFu;
  return addr >= 0xFF80u && addr <= 0xFFFFu;
}
u8 h8p_read(h8_periph* p, u32 addr);
void h8p_write(h8_periph* p, u32 addr, u8 value);
void h8p_write_word(h8_periph* p, u32 addr, u16 value);
int h8p_irq(h8_periph* p, int* ui);
void h8p_irq_taken(h8_periph* p, int vector);
void h8p_set_irq_pin(h8_periph* p, int n, int level);
void h8p_adtrg(h8_periph* p, int level);
void h8p_sci_receive(h8_periph* p, int channel, u8 byte, s64 time);
void h8p_port_changed(h8_periph* p);
