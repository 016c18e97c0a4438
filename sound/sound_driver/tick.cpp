// The driver's tick: the reset handshake with the main CPU, the pass over the
// 32 sequence slots (start requests, track steps, fades and dims), the start
// of a sequence on a slot, the drain of the main CPU's ring of raw chip
// writes, and the command that runs a command on every slot a slot owns.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;
namespace T = sd_trk;

void sd_family_tick() {}

namespace {

// Voices, slots, owners and track records back to their start-up state.
task reset_driver() {
  set16(M::RESET, 0xA5A5);
  for (u32 i = 0; i < 32; ++i) {
    wr16(M::SLOT_STATUS + 2 * i, 0);
    wr16(M::VOICE_OWNER + 2 * i, 0);
    op(2);
    co_await tick(0x4590);
  }
  for (u32 a = M::TRACKS; a < M::TRACKS + 0xA00; a += 2) {
    wr16(a, 0);
    op(1);
    co_await tick(0x45A0);
  }
  for (u32 a = M::VOICE_USE; a < M::VOICE_USE + 0x400; a += 2) {
    wr16(a, 0);
    op(1);
    co_await tick(0x45A8);
  }
  for (u32 v = 0; v < 32; ++v) {
    const u32 rec = M::VOICES + sd_vc::SIZE * v;
    wr16(sd_chip::WINDOW + 0x10 * v + sd_chip::FLAGS, 0);
    wr8(rec + sd_vc::ACTIVE, 0);
    wr16(rec + sd_vc::PANENV_LOOP, 0);
    wr16(rec + sd_vc::QUEUE_WRITE, 0);
    wr16(rec + sd_vc::INSTRUMENT, 0xFFFF);
    wr16(rec + sd_vc::QUEUE_NEXT, u16(rec + sd_vc::QUEUE));
    op(8);
    co_await tick(0x45B0);
  }
  set16(M::RESET, 0);
  set8(C::GUARD, 0);
}

}  // namespace

SUB_ROUTINE(sd_at::TICK, 0x41F2) {
  op(3);
  wr16(C::TICK_TIME, rd16(M::TIME));
  op(2);
  br();
  if (rd8(C::GUARD) != 0) co_return rts();
  set8(C::GUARD, 1);
  op(2);
  br();
  if (rd8(M::RESET) == 0x5A) {
    co_await sd::part(reset_driver());
    co_return rts();
  }
  op(2);
  wr16(C::SAVED_SP, u16(er(7)));
  op(2);
  wr8(C::PAN_MASK, rd8(M::PAN_MASK));
  if (!co_await sd::hook(HOOK_SLOT_PASS, 0x419C)) co_return;
  op(3);
  br();
  if (rd16(sd_rom::EXTENSION_MARK) == 0x99AA) {
    if (!co_await call(sd_rom::EXTENSION, 0x41A6)) co_return;
  }
  // The main CPU's raw chip writes.
  for (;;) {
    op(2);
    const u8 ri = rd8(M::RING_READ);
    const u8 wi = rd8(M::RING_WRITE);
    br();
    if (ri == wi) break;
    const u32 e = M::RING + 4 * u32(ri);
    op(4);
    const u16 off = rd16(e);
    const u16 val = rd16(e + 2);
    wr16(sd_chip::WINDOW + off, val);
    op(2);
    wr8(M::RING_READ, u8(ri + 1));
    co_await tick(0x41AA);
  }
  op(2);
  er(7, (er(7) & 0xFFFF0000u) | rd16(C::SAVED_SP));
  set8(C::GUARD, 0);
  co_return rts();
}

SUB_ROUTINE(sd_at::SLOT_PASS, 0x42C8) {
  set16(C::CHAN_BLOCK, 0xA000);
  set16(C::TRACK, 0x9500);
  set16(C::STATUS_ADDR, 0x0100);
  set8(C::SLOT, 0);
  for (;;) {
    op(2);
    const u8 s = rd8(C::SLOT);
    br();
    if (s == rd8(M::SLOT_COUNT)) break;
    op(2);
    const u16 st = rd16(sd::ram(rd16(C::STATUS_ADDR)));
    br();
    if (st & 0x4000) {
      if (!co_await sd::hook(HOOK_SEQUENCE_START, 0x421A)) co_return;
    } else {
      op(3);
      const u16 owner = rd16(M::SLOT_OWNER + 2 * u32(rd8(C::SLOT)));
      const u16 ost = rd16(sd::ram(owner));
      const u32 tr = sd::track_rec();
      br();
      if (rd16(tr + T::STATUS) & 0x8000) {
        wr16(tr + T::STATUS, ost);
        r(1, ost);
        er(2, tr);
        if (!co_await sd::hook(HOOK_TRACK_STEP, 0x4246)) co_return;
        if (!co_await call(sd_at::SLOT_ATTENUATION, 0x424A)) co_return;
      }
    }
    op(8);
    wr8(C::SLOT, u8(rd8(C::SLOT) + 1));
    wr16(C::CHAN_BLOCK, u16(rd16(C::CHAN_BLOCK) + 0x100));
    wr16(C::TRACK, u16(rd16(C::TRACK) + T::SIZE));
    wr16(C::STATUS_ADDR, u16(rd16(C::STATUS_ADDR) + 2));
    co_await tick(0x41FE);
  }
  if (!co_await sd::hook(HOOK_VOICE_PASS, 0x42C4)) co_return;
  co_return rts();
}

// The slot's attenuation after its step: the base attenuation, raised by a
// running fade-out (which stops the slot when it is complete) or a dim.
SUB_ROUTINE(sd_at::SLOT_ATTENUATION, 0x4346) {
  const u32 tr = sd::track_rec();
  op(3);
  const u8 a = rd8(sd::ram(rd16(tr + T::ATT_PTR)));
  op(2);
  const u16 st = rd16(tr + T::STATUS);
  br();
  if (st & 0x2000) {
    op(4);
    const u32 sum = u32(rd16(tr + T::FADE)) + 2u * rd8(C::FADE_SPEED);
    wr16(tr + T::FADE, u16(sum));
    br();
    if (sum >= 0xD000) {
      const u32 status = sd::ram(rd16(C::STATUS_ADDR));
      op(2);
      wr16(status, rd16(status) & 0x7FFF);
    } else {
      wr8(tr + T::ATTENUATION, sd::sat8(u32(a) + (sum >> 8 & 0xFF)));
    }
  } else if (st & 0x1000) {
    op(2);
    wr8(tr + T::ATTENUATION, sd::sat8(u32(a) + rd8(C::DIM)));
  } else {
    wr8(tr + T::ATTENUATION, a);
  }
  co_return rts();
}

SUB_ROUTINE(sd_at::SEQUENCE_START, 0x4524) {
  {
    const u32 tr = sd::track_rec();
    op(2);
    br();
    if (rd16(tr + T::STATUS) & 0x8000) {
      if (!co_await sd::hook(HOOK_STOP_PREVIOUS, 0x4356)) co_return;
    }
  }
  const u32 tr = sd::track_rec();
  op(2);
  const u16 sa = rd16(C::STATUS_ADDR);
  u16 st = rd16(sd::ram(sa));
  br();
  if (!(st & 0x0800)) {
    op(3);
    wr16(M::SLOT_OWNER + 2 * u32(rd8(C::SLOT)), sa);
  }
  st = u16((st & 0x3FFF) | 0x8000);
  op(2);
  wr16(sd::ram(sa), st);
  op(4);
  const u16 at = u16(sd::header(sd_rom::HDR_SEQUENCES) + 3 * (st & 0x7FF));
  const u16 addr = sd::rd16le(sd::rom(at));
  const u8 bank = rd8(sd::rom(u16(at + 2)));
  wr16(tr + T::POS, addr);
  op(2);
  wr16(tr + T::NEXT, rd16(C::TICK_TIME));
  wr8(tr + T::BANK, bank);
  wr16(tr + T::CLEARED, 0);
  wr16(tr + T::CALL_DEPTH, 0);
  wr16(tr + T::FINAL_DEPTH, 0);
  wr16(tr + T::FADE, 0);
  wr16(tr + T::WAIT, 0);
  wr16(tr + T::STATUS, st);
  op(12);
  for (u32 c = 0; c < 8; ++c) {
    wr8(sd::ram(u32(rd16(C::CHAN_BLOCK)) + sd_ch::SIZE * c + sd_ch::HELD), 0);
    op(2);
    co_await tick(0x4510);
  }
  co_return rts();
}

// Runs command handler 21 for every slot that the current slot owns (itself
// included when it owns itself), each from the same operands; the sequence
// goes on where the last of them left it.
SUB_ROUTINE(sd_at::CHILD_SLOTS, 0x4760) {
  op(2);
  const u16 self = rd16(C::STATUS_ADDR);
  const u16 chans = rd16(C::CHAN_BLOCK), track = rd16(C::TRACK);
  const u8 slot = rd8(C::SLOT);
  const u32 operands = er(3);
  u32 after = operands;
  for (u32 j = 0; j < 32; ++j) {
    op(3);
    br();
    if (rd16(M::SLOT_OWNER + 2 * j) == self) {
      set16(C::CHAN_BLOCK, u16(0xA000 + 0x100 * j));
      set8(C::SLOT, u8(j));
      set16(C::STATUS_ADDR, u16(0x0100 + 2 * j));
      set16(C::TRACK, u16(0x9500 + T::SIZE * j));
      er(3, operands);
      er(2, sd::ram(0x9500 + T::SIZE * j));
      op(3);
      if (!co_await call(rd16(C::COMMANDS + 2 * 21), 0x4720)) co_return;
      after = er(3);
    }
    co_await tick(0x46A0);
  }
  set16(C::CHAN_BLOCK, chans);
  set8(C::SLOT, slot);
  set16(C::STATUS_ADDR, self);
  set16(C::TRACK, track);
  er(2, sd::ram(track));
  er(3, after);
  co_return rts();
}
