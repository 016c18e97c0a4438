// Random aim points near a player: two random offsets kept clear of zero by
// margins, laid in the plane of the first two rows of the player's rotation,
// scaled and added to the player's position.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

// The shared body; `at` is the routine's first address (the call sites,
// estimates past the words charged before each, and the steps follow at the
// same distances in both routines).
void aim_point(u32 at, s32 mx, s32 my, u32 k_addr) {
  // The split of the range's words between the steps is an estimate: the
  // frame and the pose block's choice 10 and its offset 1, each offset's
  // draw and sign test 5 or 4 with a side of 2 words for each sign and its
  // stores 1 or 2, the angles' call 6, the matrix constant and the words no
  // step holds 12, each component 26, the frame's return 5.
  gx::frame fr(72, 64);
  fr.keep(g::S0, 56);
  fr.keep(g::S1, 60);
  const u32 player = g::r(g::A0);
  const u32 out = g::r(g::A1);
  g::r(g::S0, player);
  g::r(g::S1, out);
  const bool offset = (g::rd32(player + PR_STATE) & kStateSegmentBit) != 0;
  const u32 pose = offset ? player + PR_OFFSET_POINT : player;
  g::charge(10);
  if (offset)
    g::charge(1);
  else
    gx::skips(1);  // the offset block's address
  if (!g::call(prog::kRandomByte, at + 0x2Cu)) return;
  s32 x = 2 * (s32(g::r(g::V0) & 0xFFu) - 128);
  x = x < 0 ? x - mx : x + mx;
  const u32 sp = fr.sp();
  g::wr32(sp + 16, u32(x));
  g::charge(5 + 2 + 1);
  gx::skips(2);  // the other sign's side
  if (!g::call(prog::kRandomByte, at + 0x54u)) return;
  s32 y = s32(g::r(g::V0) & 0xFFu) - 128;
  y = y < 0 ? y - my : y + my;
  g::wr32(sp + 20, u32(y));
  g::wr32(sp + 24, 0);
  g::charge(4 + 2 + 2);
  gx::skips(2);  // the other sign's side
  if (!gx::call4(prog::kAngleMatrix, at + 0x8Cu, u32(s32(g::rds16(pose + 12))), u32(s32(g::rds16(pose + 14))),
                 u32(s32(g::rds16(pose + 16))), sp + 32))
    return;
  const u32 m = g::r(g::V0);
  const g::fs k = g::rdf(k_addr);
  g::charge(12);
  for (u32 j = 0; j < 3; ++j) {
    const g::fs u = g::fs::cvt(g::rds16(m + 2 * j)) * k;
    const g::fs v = g::fs::cvt(g::rds16(m + 6 + 2 * j)) * k;
    const g::fs w = g::fs::cvt(g::rds16(m + 12 + 2 * j)) * k;
    g::fs s = g::fs::cvt(s32(g::rd32(sp + 16))) * u;
    s = s + g::fs::cvt(s32(g::rd32(sp + 20))) * v;
    s = s + g::fs::cvt(s32(g::rd32(sp + 24))) * w;
    s = s + g::fs::cvt(s32(g::rd32(pose + 4 * j)));
    g::wr32(out + 4 * j, u32(g::fs::trunc(s)));
    g::r(g::V0, u32(s32(g::rds16(m + 12 + 2 * j))));
    g::charge(26);
  }
  fr.restore(g::S0, 56);
  fr.restore(g::S1, 60);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800BE9C0, 800BEBDC) { aim_point(0x800BE9C0u, 160, 120, 0x802C1580u); }
GUEST_ROUTINE(800BEBE0, 800BEDFC) { aim_point(0x800BEBE0u, 80, 100, 0x802C1584u); }
