// The track step: once per tick for every playing slot, it decides whether
// the slot's next step is due, fetches and runs the sequence's commands until
// one ends the step, and schedules the next step from the tempo (fixed,
// ramped, from a tempo list, or from a variable).
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;
namespace T = sd_trk;

void sd_family_track_step() {}

namespace {

// The step's length by the tempo mode; updates the ramp or the list.
task tempo_length(u32 tr, u16* length) {
  op(2);
  const u8 mult = rd8(tr + T::MULT);
  const u8 mode = rd8(tr + T::MODE);
  br();
  if (mode == 0) {
    op(2);
    *length = u16(mult * rd8(tr + T::TEMPO));
    co_return;
  }
  br();
  if (mode == 0xFF) {
    op(4);
    const u8 tempo = rd8(tr + T::TEMPO);
    const u32 t = u32(tempo) << 8 | rd8(tr + T::FRACTION);
    const u64 p = u64(t) * (u64(rd8(tr + T::RAMP)) << 8) * 2;
    charge(28);
    u8 used = tempo;
    if (p > 0xFFFFFFFFull) {
      wr8(tr + T::TEMPO, 0xFF);
      wr8(tr + T::MODE, 0);
      used = 0xFF;
    } else if ((p >> 16) < 0x100) {
      wr8(tr + T::TEMPO, 1);
      wr8(tr + T::MODE, 0);
      used = 1;
    } else {
      const u16 hi = u16(p >> 16);
      wr8(tr + T::FRACTION, u8(hi));
      wr8(tr + T::TEMPO, u8(hi >> 8));
    }
    op(2);
    *length = u16(mult * used);
    co_return;
  }
  // A tempo list: counts its steps; 0xFF restarts it.
  op(2);
  wr8(tr + T::MODE, u8(mode - 1));
  for (;;) {
    op(3);
    const u16 at = rd16(tr + T::TEMPO_POS);
    const u8 b = rd8((u32(rd8(tr + T::BANK)) << 16) | at);
    br();
    if (b != 0xFF) {
      wr8(tr + T::TEMPO, b);
      wr16(tr + T::TEMPO_POS, u16(at + 1));
      break;
    }
    op(3);
    wr16(tr + T::TEMPO_POS, rd16(tr + T::TEMPO_LIST));
    wr8(tr + T::MODE, 0xFE);
    co_await tick(0x47F0);
  }
  op(2);
  *length = u16(mult * rd8(tr + T::TEMPO));
}

}  // namespace

// Entered by the slot pass (hook 5) with R1 = the governing status word and
// ER2 = the track record; STEP_LENGTH is entered by a note command that ends
// the step, with ER3 at the position after it.
SUB_ROUTINE(sd_at::TRACK_STEP, 0x48C2, sd_at::STEP_LENGTH) {
  const u32 tr = er(2) & 0xFFFFFF;
  if (entry != sd_at::STEP_LENGTH) {
    op(1);
    br();
    if (!(r(1) & 0x8000)) {
      co_await go(sd_at::END_PATH);
      co_return;
    }
    op(3);
    const u16 next = rd16(tr + T::NEXT);
    const u16 now = rd16(C::TICK_TIME);
    br();
    if (next != now && s16(u16(next - now)) > 0) co_return rts();
    op(3);
    er(3, (u32(rd8(tr + T::BANK)) << 16) | rd16(tr + T::POS));
    op(2);
    const u8 wait = rd8(tr + T::WAIT);
    br();
    if (wait != 0) {
      wr8(tr + T::WAIT, u8(wait - 1));
    } else {
      for (;;) {
        const u8 b = sd::seq_byte();
        br();
        if (b & 0x80) {
          wr8(tr + T::WAIT, b & 0x7F);
          break;
        }
        set8(C::CMD, b);
        er(0, er(0) & 0xFFFF);
        er(2, tr);
        op(4);
        if (!co_await call(rd16(C::COMMANDS + 2 * u32(b & 0x3F)), 0x47B4)) co_return;
        co_await tick(0x4790);
      }
    }
  }
  // The step's length and the next step's time.
  op(2);
  u16 length;
  br();
  if (rd8(tr + T::FROM_VAR) != 0) {
    op(3);
    length = rd16(sd::ram(rd16(tr + T::VAR_PTR)));
  } else {
    co_await sd::part(tempo_length(tr, &length));
  }
  op(3);
  wr16(tr + T::NEXT, u16(rd16(tr + T::NEXT) + length));
  wr16(tr + T::POS, r(3));
  wr8(tr + T::BANK, u8(er(3) >> 16));
  co_return rts();
}
