// The script command that turns an object toward another object found by
// its key: yaw and pitch from the other object's position in this object's
// reference frame, roll 0.
#include "guest/action_commands/action_commands.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/pose_maths.h"

using namespace action_commands;

namespace {

using prog::kFindByKey;
using prog::kOrientation;

s32 diff24(u32 a, u32 b) { return s32((a - b) << 8) >> 8; }

// An angle in single precision scaled into 16-bit units, the split
// conversion from the threshold on.
u16 scaled(g::fs a, u32 consts) {
  return u16(pose_maths::angle_word(a, consts, {.charge = 0, .split_charge = 0, .plain_charge = 0}));
}

}  // namespace

GUEST_ROUTINE(800C83B8, 800C8590) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(48, 40);
  const u32 pos = fr.sp() + 16, ang = fr.sp() + 28;
  // The split between the steps is an estimate: the frame and the key 4
  // words from the entry, the index 3, the turn 100 (below); the places are
  // laid out from these estimates, word after word, each conversion's two
  // arms and the root's guard's two before the next call.
  const u32 key = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 4);
  g::charge(4);
  if (!gx::call1(kFindByKey, 0x800C83CCu, key)) return;
  g::pc(0x800C83D4u);
  const s32 idx = s16(g::r(g::V0));
  g::charge(3);
  // The split between the steps is an estimate: the turn 100 words, each
  // angle's conversion with two arms of 6 words (below the threshold, from
  // it on), the root's guard two of 2; a path runs one arm of each.
  if (idx < 0) gx::skips(100);  // the turn
  if (idx >= 0) {
    if (!gx::call4(kOrientation, 0x800C83F0u, block_of(idx), u32(s32(g::rds16(blk + 0x8A))), pos, ang)) return;
    g::pc(0x800C83F8u);
    const g::fs dx = g::fs::cvt(diff24(g::rd32(pos), g::rd32(blk + 0xA8)));
    const g::fs dy = g::fs::cvt(diff24(g::rd32(pos + 4), g::rd32(blk + 0xAC)));
    const g::fs dz = g::fs::cvt(diff24(g::rd32(pos + 8), g::rd32(blk + 0xB0)));
    g::f(12, -dx);
    g::f(14, -dz);
    g::charge(30);
    if (!g::call(prog::kArctan, 0x800C8470u)) return;
    g::pc(0x800C8478u);
    g::wr16(blk + 0xE2, scaled(g::f(0), 0x802C15C0u));
    gx::skips(6 + 2);  // the conversion's other arm, the root guard's other arm
    const g::fs t0 = dx * dx;
    const g::fs s = t0 + (dz * dz);
    const g::fs r = g::lt(s, g::fs::of_bits(0)) ? g::fs::of_bits(0) : g::fs::sqrt(s);
    g::f(12, r);
    g::f(14, -dy);
    g::charge(28);
    if (!g::call(prog::kArctan, 0x800C8508u)) return;
    g::pc(0x800C8510u);
    g::wr16(blk + 0xE0, scaled(g::f(0), 0x802C15CCu));
    gx::skips(6);  // the conversion's other arm
    g::wr16(blk + 0xE4, 0);
    g::charge(18);
  }
  g::pc(0x800C8570u);
  advance_script(blk, 8);
  fr.pop();
  g::charge(3);
  g::ret();
}
