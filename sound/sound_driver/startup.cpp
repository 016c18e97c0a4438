// The sound driver's start-up and its time base: the start-up routine that
// fills the hook and command vectors from the ROM's lists and sets the work
// areas, the two routines that only return, and the two timer interrupts:
// the time interrupt that advances the driver's clock and the tick interrupt
// that runs the driver 120 times a second.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;

void sd_family_startup() {}

namespace {

// ITU registers of the sound CPU (channels 0, 1 and 2).
enum : u32 { TSR0 = 0xFFFF67, TCNT0 = 0xFFFF68, TSR1 = 0xFFFF71, TCNT1 = 0xFFFF72, TCNT2 = 0xFFFF7C };
constexpr u16 kReload = 0xBB18;  // 17,640 counts of CPU clock / 8: 120 Hz

// Copies a zero-terminated list of words from ROM to on-chip RAM.
task copy_list(u32 from, u32 to, u32 loop_pc) {
  for (;;) {
    op(2);
    const u16 w = rd16(from);
    br();
    if (w == 0) break;
    wr16(to, w);
    from += 2;
    to = (to + 2) & 0xFFFFFF;
    co_await tick(loop_pc);
  }
}

}  // namespace

// Hooks that have nothing to do.
SUB_ROUTINE(sd_at::RETURN_A, sd_at::RETURN_A) { co_return rts(); }
SUB_ROUTINE(sd_at::RETURN_B, sd_at::RETURN_B) { co_return rts(); }

SUB_ROUTINE(sd_at::STARTUP, 0x40A8) {
  set16(M::FREQ_TABLE_ADDR, u16(sd_rom::FREQUENCIES));
  co_await sd::part(copy_list(sd_rom::HOOK_DEFAULTS, C::HOOKS, 0x4000));
  if (!co_await sd::hook(HOOK_START_A, 0x4012)) co_return;
  if (!co_await sd::hook(HOOK_START_B, 0x4018)) co_return;
  // The identification string: up to and including the first byte whose low
  // seven bits are zero.
  {
    u32 from = sd_rom::IDENT, to = M::IDENT;
    for (;;) {
      op(1);
      const u8 b = rd8(from);
      wr8(to, b);
      ++from;
      to = (to + 1) & 0xFFFFFF;
      br();
      if ((b & 0x7F) == 0) break;
      co_await tick(0x401E);
    }
  }
  inc8(M::IDENT_COUNT);
  op(2);
  br();
  if (sd::header(sd_rom::HDR_SEQUENCES) == 0x800E) set16(M::SLOT_STATUS, 0x4000);
  co_await sd::part(copy_list(sd_rom::COMMAND_DEFAULTS, C::COMMANDS, 0x4040));
  for (u32 a = M::PRESETS; a < M::PRESETS + 0x1000; a += 2) {
    wr16(a, 0);
    op(1);
    co_await tick(0x4056);
  }
  set8(C::FADE_SPEED, 0x5E);
  set8(C::DIM, 0x1C);
  set16(sd_chip::CONTROL, 0x0E9F);
  set8(M::UNUSED_92, 0);
  set8(M::UNUSED_92 + 1, 0);
  set8(M::RING_READ, 0);
  set8(M::RING_WRITE, 0);
  set16(M::PAN_MASK, 0xFFFF);
  set8(M::IDENT_COUNT, 0xFF);
  set8(C::RAND_A, 0x55);
  set8(C::RAND_B, 0x55);
  set8(M::SLOT_COUNT, 0x20);
  set8(M::VOICE_COUNT, 0x20);
  set8(M::UNUSED_90, 0x38);
  set8(M::UNUSED_8E, 2);
  set16(C::TICK_TIME, 0);
  set16(M::TIME, 0);
  set8(C::PITCH_OFFSET, 0);
  co_return rts();
}

// ITU channel 0 overflow: the driver's clock, +0x40 at 120 Hz. Clears UI so
// that the priority-1 interrupts may nest in it.
SUB_ROUTINE(sd_at::TIME_IRQ, 0x3E54) {
  push32(er(0));
  bclr(TSR0, 2);
  set16(TCNT0, kReload);
  andc(u8(~CCR_UI));
  op(3);
  wr16(M::TIME, u16(rd16(M::TIME) + 0x40));
  er(0, pop32());
  co_return rte();
}

// ITU channel 1 overflow: one driver tick, bracketed by a timing record; an
// overflow that is pending again when the tick ends is dropped.
SUB_ROUTINE(sd_at::TICK_IRQ, 0x3FEE) {
  andc(u8(~CCR_UI));
  for (int n = 0; n <= 6; ++n) push32(er(n));
  bclr(TSR1, 2);
  set16(TCNT1, kReload);
  inc16(M::TICK_COUNT);
  {
    op(3);
    const u32 rec = M::TIMING + 8 * (rd8(M::TICK_COUNT + 1) & 1u);
    set16(rec, 0x5000);
    op(2);
    wr16(rec + 2, rd16(TCNT2));
  }
  if (!co_await call(sd_at::TICK, 0x3E8A)) co_return;
  set8(M::TICK_DONE, 1);
  {
    op(3);
    const u32 rec = M::TIMING + 8 * (rd8(M::TICK_COUNT + 1) & 1u);
    set16(rec + 4, 0x5100);
    op(2);
    wr16(rec + 6, rd16(TCNT2));
  }
  br();
  if (btst(TSR1, 2)) {
    bclr(TSR1, 2);
    set16(TCNT1, kReload);
  }
  for (int n = 6; n >= 0; --n) er(n, pop32());
  co_return rte();
}
