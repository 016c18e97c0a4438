// The movement sound with the object's own sound code: the distance moved
// since the last call (24-bit coordinate differences), a jump marked when it
// reaches the threshold, and the sound requested at the new position with
// the distance as its parameter.
#include "guest/object_bodies/object_bodies.h"
#include "guest/pose_maths/pose_maths.h"

using namespace object_bodies;
using g::fr;
using g::fs;

// (body, &position x, y, z). The split between the steps is an estimate:
// the frame, the loads and the test of the stored position 16, its clear
// with the jump past the distance 3, the differences, the squares and the
// length 30 with 1 for each choice of the root, the threshold's test, the
// store and the jump past the other side 6, the jump's side 7, the plain
// distance's 2, the position's stores and the sound switch's test 6, the
// clamps 6 with 1 for each clamping arm, the request's moves 5, the close 4.
GUEST_ROUTINE(800B4FAC, 800B511C) {
  constexpr int kClear = 3, kRootChoice = 1, kJump = 7, kPlain = 2, kClampArm = 1;
  constexpr int kDistance = 30 + 2 * kRootChoice + 6 + kJump + kPlain;
  constexpr int kRequest = 6 + 2 * kClampArm + 5 + 2;  // the clamps and the call
  gx::frame fr(32, 24);
  fr.keep(g::S0, 20);
  const u32 b = g::r(g::A0), pos = g::r(g::A1);
  const u32 x = g::rd32(pos), y = g::rd32(pos + 4), z = g::rd32(pos + 8);
  const u32 px = g::rd32(b + in_block(OBJ_SOUND_POS)), py = g::rd32(b + in_block(OBJ_SOUND_POS) + 4),
            pz = g::rd32(b + in_block(OBJ_SOUND_POS) + 8);
  g::charge(16);
  if (px == 0 && py == 0 && pz == 0) {
    g::wr32(b + in_block(OBJ_MOVED), 0);
    g::charge(kClear);
    gx::skips(kDistance);
  } else {
    gx::skips(kClear);
    auto diff = [](u32 a, u32 c) { return fs::cvt(s32((a - c) << 8) >> 8); };
    const fs dx = diff(x, px), dy = diff(y, py), dz = diff(z, pz);
    const fs t0 = dx * dx;
    fs s = t0 + dy * dy;
    s = s + dz * dz;
    const fs zero = fs::of_bits(0);
    const fs d = g::lt(s, zero) ? zero : fs::sqrt(s);
    const fs t = g::rdf(kJumpThreshold);
    g::charge(30 + kRootChoice);
    gx::skips(kRootChoice);  // the other choice of the length
    g::wr32(b + in_block(OBJ_MOVED), pose_maths::unsigned_word(d, t, {.split_charge = kJump, .plain_charge = kPlain}));
    g::charge(6);
  }
  g::wr32(b + in_block(OBJ_SOUND_POS), x);
  g::wr32(b + in_block(OBJ_SOUND_POS) + 4, y);
  g::wr32(b + in_block(OBJ_SOUND_POS) + 8, z);
  g::charge(6);
  if (g::rd16(g::rd32(prog::kSoundSet) + 4) != 0) {
    s32 v = g::rds32(b + in_block(OBJ_MOVED));
    g::charge(6);
    if (v < 0) {
      v = 0;
      g::charge(kClampArm);
    } else {
      gx::skips(kClampArm);
    }
    if (v >= 0x7FFF) {
      v = 0x7FFF;
      g::charge(kClampArm);
    } else {
      gx::skips(kClampArm);
    }
    if (!gx::call5(kRequestMod, 0x800B5100u, u32(s32(g::rds16(b + (in_block(OBJ_SCRIPT_REGS) + 2)))), pos, 0, 0,
                   u32(v)))
      return;
  } else {
    gx::skips(kRequest);
  }
  g::charge(4);
  fr.restore(g::S0, 20);
  fr.pop();
  g::ret();
}
