// The homing turn: an object turns its heading by an eighth of the angle
// toward a chosen player or another object, measured in the frame of its own
// three turn angles.
#include "guest/record_predicates/record_predicates.h"
#include "guest/pose_maths/pose_maths.h"

using namespace record_predicates;
using g::fs;

namespace {

// Frame: the target point at +16, the matrix at +32.
constexpr u32 kT = 16, kM = 32;

// The close every way ends in: 3 words and its share 1.
void done(const gx::frame& fr) {
  g::r(g::V0, 1);
  g::charge(3 + 1);
  fr.pop();
  g::ret();
}

}  // namespace

// The words of the steps are estimates (only the range is given): the frame
// and the id's test 8, the id's lookup and its test 6, the player's way 34
// (the aiming bit's test 4, the selection 24, its test 2, the record's
// choice 2 and its move 1 on each side), the point and the angles 16, the
// matrix's call 6, the rotated vector 60, the arctangent's pair 2, the turn
// 24, the close 3; those named come to 161 words of the 209. The steps hold
// the other 48 as their shares, in proportion: the frame and the id's test
// 2, the id's test 2, the player's way 10 (the aiming test 1, the selection
// 7, its test 1, the choice 1), the point and the angles 5, the matrix's
// moves 2, the rotated vector 19, the turn 7, the close 1. The calls' sites
// are where these words lay them, in the steps' order.
GUEST_ROUTINE(800CAF9C, 800CB2DC) {
  constexpr int kIdWay = 3 + 3 + 2, kPlayerWay = 4 + 1 + 24 + 7 + 2 + 1 + 2 + 1 + 2,
                kTurn = 16 + 5 + 6 + 2 + 60 + 19 + 2 + 24 + 7;
  gx::frame fr(64, 56);
  fr.keep(g::S0, 52);
  const u32 o = g::r(g::A0), sp = fr.sp();
  g::r(g::S0, o);
  const s32 id = g::rds16(o + in_block(OBJ_TARGET_ID));
  g::charge(8 + 2);
  u32 src = 0;  // the three words of the target point
  if (id != -1) {
    gx::skips(kPlayerWay);  // the player's way
    if (!gx::call1(kFindBody, 0x800CAFC8u, u32(id))) return;
    const u32 b = g::r(g::V0);
    g::charge(3 + 2);
    if (b == 0xFFFFFFFFu) {
      gx::skips(kTurn);  // the turn
      fr.restore(g::S0, 52);
      done(fr);
      return;
    }
    src = b + in_block(OBJ_WORLD_POS);
  } else {
    gx::skips(kIdWay);  // the id's way
    const u32 h = g::rd16(o + in_block(OBJ_DRAW_FLAGS));
    g::charge(4 + 1);
    if (!(h & DRAWF_AIMING)) {
      gx::skips(kPlayerWay - 4 - 1 + kTurn);  // the selection and the turn
      fr.restore(g::S0, 52);
      done(fr);
      return;
    }
    const u32 s = selection_of(h);
    g::charge(7 + 2 + 1);  // the selection's share, its test
    if (s == 0) {
      gx::skips(2 + 1 + 2 + kTurn);  // the record's choice and the turn
      fr.restore(g::S0, 52);
      done(fr);
      return;
    }
    g::charge(2 + 1 + 1);
    gx::skips(1);  // the other record's move
    src = s == 1 ? kRecords : kRecord1;
  }
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + kT + 4 * k, g::rd32(src + 4 * k));
  // The matrix of the negated angles.
  u32 ang[3];
  for (u32 k = 0; k < 3; ++k) ang[k] = u32(s32(s16(u16(0u - g::rd16(o + in_block(OBJ_WORLD_ANGLES) + 2 * k)))));
  g::charge(16 + 5 + 2);
  if (!gx::call4(prog::kAngleMatrix, 0x800CB100u, ang[0], ang[1], ang[2], sp + kM)) return;
  const s32 dx = s32(g::rd32(sp + kT) - g::rd32(o + in_block(OBJ_WORLD_POS)));
  const s32 dy = s32(g::rd32(sp + kT + 4) - g::rd32(o + in_block(OBJ_WORLD_POS) + 4));
  const s32 dz = s32(g::rd32(sp + kT + 8) - g::rd32(o + in_block(OBJ_WORLD_POS) + 8));
  const fs k1 = g::rdf(0x802C15E0u);
  auto e = [&](u32 i) {
    const fs m = fs::cvt(g::rds16(sp + kM + 2 * i));
    return m * k1;
  };
  const fs fdx = fs::cvt(dx), fdy = fs::cvt(dy), fdz = fs::cvt(dz);
  const fs e0 = e(0), e3 = e(3), e6 = e(6);
  const fs x0 = fdx * e0;
  const fs x1 = fdy * e3;
  const fs x01 = x0 + x1;
  const fs x2 = fdz * e6;
  const fs x = x01 + x2;
  const fs e2 = e(2), e5 = e(5), e8 = e(8);
  const fs z0 = fdx * e2;
  const fs z1 = fdy * e5;
  const fs z01 = z0 + z1;
  const fs z2 = fdz * e8;
  const fs z = z01 + z2;
  g::f(12, fs::cvt(fs::trunc(x)));
  g::f(14, fs::cvt(fs::trunc(z)));
  g::charge(60 + 19);
  if (!g::call(prog::kArctan, 0x800CB244u)) return;
  g::pc(0x800CB24Cu);
  const u32 n = pose_maths::angle_word(g::f(0), 0x802C15E4u, {.charge = 0, .split_charge = 0, .plain_charge = 0});
  const s32 step = s32(s16(u16(n))) >> 3;
  const u32 o2 = g::r(g::S0);
  g::wr16(o2 + in_block(OBJ_LOCAL_ANGLE_Y), u16(g::rd16(o2 + in_block(OBJ_LOCAL_ANGLE_Y)) + u32(step)));
  g::charge(24 + 7);
  fr.restore(g::S0, 52);
  done(fr);
}
