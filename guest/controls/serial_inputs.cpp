// The two players' serial inputs, read once a frame: each 12-bit word is
// latched and shifted in bit by bit, and kept as the word of this frame, the
// bits newly pressed and an auto-repeat word with its hold counter.
#include "guest/controls/controls.h"

using namespace controls;

namespace {

struct player {
  u32 port, now, fresh, repeat, hold;
  u32 pc;  // the latch write
};
constexpr player kPlayers[] = {
    {kP1Serial, kP1Now, kP1New, kP1Repeat, kP1Hold, 0x8000A960u},
    {kP2Serial, kP2Now, kP2New, kP2Repeat, kP2Hold, 0x8000AA30u},
};

// The steps' places are laid out from the estimates, word after word: the
// latch and the clear (7), the bits' loop (a pass of 10), the word's steps
// (8) and the auto-repeat (27), the second player after the first.
void read_player(const player& p) {
  g::pc(p.pc);
  gx::io_wr16(p.port, 0);
  const u32 previous = g::rd16(p.now);
  g::wr16(p.now, 0);
  g::charge(6 + 1);  // with the port's address (the split is an estimate)
  for (u32 i = 0; i < 12; ++i) {
    g::pc(p.pc + 0x1C);
    const u32 bit = gx::io_rd16(p.port) & 1u;
    g::wr16(p.now, u16((g::rd16(p.now) << 1) + bit));
    gx::counted_pass(i, 12, 10);
  }
  g::pc(p.pc + 0x44);
  const u32 now = g::rd16(p.now) ^ 0xFFFu;  // the lines are low-active
  g::wr16(p.now, u16(now));
  const u32 fresh = now & (now ^ previous);
  g::wr16(p.fresh, u16(fresh));
  g::charge(8);
  g::wr16(p.repeat, auto_repeat(now, fresh, p.hold));
}

}  // namespace

GUEST_ROUTINE(8000A960, 8000AB0C) {
  for (const player& p : kPlayers) read_player(p);
  g::charge(2);
  g::ret();
}
