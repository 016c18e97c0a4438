// The aim steps toward the one qualifying player: the y angle of a carried
// object turned by a thirty-second of the player's bearing in its horizontal
// plane (and held to one side of its rest orientation), and the x angle of
// an attached part turned by a sixty-fourth of the player's elevation.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/object_pool/player_selection.h"

using namespace swings_and_aims;

namespace {

fr felem(u32 m, int r, int c) { return fs::cvt(g::rds16(m + 6u * u32(r) + 2u * u32(c))); }

// The player's position minus the position words at `pos`, wrapping.
void difference(u32 player, u32 pos, s32 (&d)[3]) {
  for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(player + player_record::PR_POS + 4 * i) - g::rd32(pos + 4 * i));
}

// One axis of the difference in the record's axes: row r of the matrix,
// its elements scaled by e.
s32 local(const fs (&e)[3][3], int r, const s32 (&d)[3]) {
  const fs x = fs::cvt(d[0]);
  const fs t0 = x * e[r][0];
  const fs y = fs::cvt(d[1]);
  const fs t1 = t0 + y * e[r][1];
  const fs z = fs::cvt(d[2]);
  const fs t2 = t1 + z * e[r][2];
  g::charge(8);
  return fs::trunc(t2);
}

// Words of both aim steps, an estimate but where the call sites fix them:
// before the arctangent's call (182 words in the x step, 170 in the y step)
// the entry 6, the player's choice 20, the difference and the matrix
// elements with their copies on the stack, the local coordinates 8 each and
// the call's arguments; after it (44 and 56 words) the angle 17 and its
// conversion (the plain side 3, the side past the split 6), the step 6 + 3 +
// 2 + 3, the y step's side limit 12, the exit 2 and the return 2. The words
// the named steps leave short of each call site are charged with the
// difference.
constexpr int kPlainSide = 3, kSplitSide = 6, kAngle = 17 + kPlainSide + kSplitSide;
constexpr int kChoice = 20, kLocal = 8;
constexpr int kYBeforeCall = 170 - 6 - kChoice, kXBeforeCall = 182 - 6 - kChoice;

// The arctangent's result in angle units: (f0 x K1) / K2, converted to an
// unsigned word against the split K3; `k` is the address of K1.
u16 aim_angle(fs f0, u32 k) {
  const fs p = f0 * g::rdf(k);
  const fs t = p / g::rdf(k + 4);
  const fs split = g::rdf(k + 8);
  g::charge(17);
  if (g::le(split, t)) {
    g::charge(kSplitSide);
    gx::skips(kPlainSide);  // the plain conversion
    return u16(u32(fs::trunc(t - split)) | 0x80000000u);
  }
  g::charge(kPlainSide);
  gx::skips(kSplitSide);  // the conversion past the split
  return u16(u32(fs::trunc(t)));
}

// The angle from the arctangent moved by `shift`: a 2^shift-th of it, at
// least one unit up for a small positive angle, nothing for 0.
void step(u32 at, s16 a, int shift) {
  const s32 q = s32(a) >> shift;
  g::charge(6);
  if (q != 0) {
    g::wr16(at, u16(g::rd16(at) + u32(q)));
    g::charge(3);
    gx::skips(2 + 3);  // the positive angle's test and its unit
    return;
  }
  gx::skips(3);  // the step's add
  g::charge(2);
  if (a > 0) {
    g::wr16(at, u16(g::rd16(at) + 1u));
    g::charge(3);
  } else {
    gx::skips(3);  // the unit
  }
}

}  // namespace

namespace swings_and_aims {

// The player's choice, 20 words (an estimate): the selector 3 and each of
// its two bits 1, the flag words 4, player 0's test 2 and its mark 2, player
// 1's test 2, its bit 0x8000's test 2 and its mark 1, the mask's test 2.
int aimed_player(u32 h) {
  const u32 s = object_pool::selection_mask(h);
  g::charge(3);
  if (h & DRAWF_TARGET_1)
    g::charge(1);
  else
    gx::skips(1);  // the first selector bit
  if (h & DRAWF_TARGET_2)
    g::charge(1);
  else
    gx::skips(1);  // the second selector bit
  const u32 f0 = g::rd32(player_record::record(0) + player_record::PR_FLAGS);
  const u32 f1 = g::rd32(player_record::record(1) + player_record::PR_FLAGS);
  g::charge(4 + 2);
  u32 c = 0;
  if (s & f0) {
    c = (f0 & player_record::kPlayerBit) ? 1u : 0u;
    g::charge(2);
  } else {
    gx::skips(2);  // player 0's mark
  }
  g::charge(2);
  if (s & f1) {
    g::charge(2);
    if (f1 & player_record::kPlayerBit) {
      c |= 2u;
      g::charge(1);
    } else {
      gx::skips(1);  // player 1's mark
    }
  } else {
    gx::skips(2 + 1);  // player 1's bit test and mark
  }
  g::charge(2);
  return object_pool::sole_player(c);
}

}  // namespace swings_and_aims

// Y-angle aim step, a0 = the carried object.
GUEST_ROUTINE(80109A00, 80109D8C) {
  gx::frame fr(80, 76);
  fr.keep(g::S0, 72);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::pc(0x80109A0Cu);
  const u32 h = g::rd16(rec + OBJ_DRAW_FLAGS);
  s16 bearing = 0;
  g::charge(6);
  constexpr int kDifference = kYBeforeCall - 2 * kLocal - 4;
  int p = -1;
  if (h & DRAWF_AIMING)
    p = aimed_player(h);
  else
    gx::skips(kChoice);
  if (p >= 0) {
    s32 d[3];
    difference(player_record::record(u32(p)), rec + OBJ_WORLD_POS, d);
    const u32 w = rec + OBJ_WORLD_MATRIX;
    const fs K = g::rdf(kYAimConsts);
    fs e[3][3];
    for (int r = 0; r < 3; r += 2)
      for (int c = 0; c < 3; ++c) e[r][c] = felem(w, r, c) * K;
    g::charge(kDifference);
    const s32 lx = local(e, 0, d);
    const s32 lz = local(e, 2, d);
    g::f(12, fs::cvt(lx));
    g::f(14, fs::cvt(lz));
    g::charge(4);
    if (!g::call(kArctan, 0x80109CA8u)) return;
    bearing = s16(aim_angle(g::f(0), kYAimConsts + 4));
  } else {
    gx::skips(kDifference + 2 * kLocal + 4 + 2 + kAngle);  // the aim at the player
  }
  const u32 ay = rec + OBJ_LOCAL_ANGLE_Y;
  step(ay, bearing, 5);
  // Held to one side of the rest orientation.
  g::charge(6);
  const bool side = g::rd16(rec + OBJ_ANNOUNCE) == kSideKind;
  gx::skips(3);  // the other side's test and store
  g::charge(2);
  if (side ? g::rds16(ay) > 0 : g::rds16(ay) < 0) {
    g::wr16(ay, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the store
  }
  fr.restore(g::S0, 72);
  g::charge(2);
  fr.pop();
  g::ret();
}

// X-angle aim step, a0 = the attached part, a1 = its root record + 24.
GUEST_ROUTINE(8010AB10, 8010AE9C) {
  gx::frame fr(80, 76);
  fr.keep(g::S0, 72);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::pc(0x8010AB1Cu);
  const u32 h = g::rd16(g::r(g::A1) + in_block(OBJ_DRAW_FLAGS));
  s16 elevation = 0;
  g::charge(6);
  constexpr int kDifference = kXBeforeCall - 3 * kLocal - 10 - 1;
  int p = -1;
  if (h & DRAWF_AIMING)
    p = aimed_player(h);
  else
    gx::skips(kChoice);
  if (p < 0) {
    gx::skips(kDifference + 3 * kLocal + 10 + 1 + 2 + kAngle);  // the aim at the player
  } else {
    s32 d[3];
    difference(player_record::record(u32(p)), part + PART_POS, d);
    const u32 m = part + PART_MATRIX;
    const fs K = g::rdf(kXAimConsts);
    fs e[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) e[r][c] = felem(m, r, c) * K;
    g::charge(kDifference);
    const s32 lx = local(e, 0, d);
    const s32 ly = local(e, 1, d);
    const s32 lz = local(e, 2, d);
    const fs x = fs::cvt(lx);
    const fs xx = x * x;
    const fs z = fs::cvt(lz);
    const fs s = xx + z * z;
    fs r = fs::of_bits(0);
    g::charge(10);
    if (!g::lt(s, fs::of_bits(0))) {
      r = fs::sqrt(s);
      g::charge(1);
    } else {
      gx::skips(1);  // the square root
    }
    g::f(12, -fs::cvt(ly));
    g::f(14, r);
    if (!g::call(kArctan, 0x8010ADE8u)) return;
    elevation = s16(aim_angle(g::f(0), kXAimConsts + 4));
  }
  step(part + PART_ANGLES, elevation, 6);
  fr.restore(g::S0, 72);
  g::charge(2);
  fr.pop();
  g::ret();
}
