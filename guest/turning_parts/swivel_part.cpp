// A part that swivels toward its target on two axes: it measures the target's
// direction (taken from a pivot on the part, accepted inside a cone around the
// owner's forward row) against a fixed reference as angles in its parent's
// plane and against its own up row, and turns by their weighted differences
// before it is drawn.
#include "guest/pose_maths/pose_maths.h"
#include "guest/turning_parts/turning_parts.h"

using namespace turning_parts;

namespace {

// ra, s4, s3, s2, s1, s0, f22, f20; s2 = part, s3 = owner, s4 = parent.
constexpr pose_layout kPose = {176,
                               164,
                               {{g::S4, 160, false},
                                {g::S3, 156, false},
                                {g::S2, 152, false},
                                {g::S1, 148, false},
                                {g::S0, 144, false},
                                {22, 172, true},
                                {20, 168, true}},
                               7,
                               16,
                               g::S2,
                               g::S3,
                               g::S4,
                               0x802C04DCu,
                               0x800568D8u,
                               0x80056900u,
                               0x80056950u,
                               0x80056980u,
                               0x8005699Cu,
                               0x80056A00u,
                               0x80056A28u,
                               0x80056A38u,
                               0x80056A4Cu,
                               0x80056A80u,
                               0x80056A98u,
                               0x80056C10u,
                               0x80056E90u,
                               0x80056A20u,
                               0x80056A44u,
                               0x80058074u,
                               0x8005809Cu,
                               false,
                               true};

// The aim direction starts along the world matrix's row 2.
constexpr init_layout kInit = {0x80056E90u, 0x80056F08u, 0x802C04E0u, false, 2, false};

// Only the model choice and the draw of this layout are used: two builders.
constexpr aim_layout kDrawing = {0, TILT_OWN, WEIGHT_OWN_FLAG, 0,           0, 0,           0, 0,          0, 0, 0, 0,
                                 0, 0,        0x80058018u,     0x8005804Cu, 0, 0x8005805Cu, 0, 0x8005806Cu};

fs k(u32 a) { return g::rdf(a); }

// Where no address parts the words of a step, their split between its ways
// is an estimate: in the target's steps, the player choice's way without a
// player runs 43 of its words (the player's address and copy 22 left out),
// its way with one 57 (the other way's 8 left out), the lookup's way without
// an object 2 and the found object's 21 after the lookup, the target
// change's code tests 4, its new target's test 6 and each side's copy 9; in
// the aim weight the direction's test 2, the key's 3, the rise 8 and the
// fall 9, each with its bound's store 1; in each row angle the vector's
// length and test 10, the row's 18, the cosine 60, the three bounds' tests
// 1, 2 and 3, the arctangent's operand 8, each of the five ways out before
// the call 2 words of its own (the last 1); each rotation's identity stores
// 11; the turn angles' conversion to a word its split's side 4, its plain
// side 2.
constexpr pose_maths::split_cost kTurnWord = {.split_charge = 4, .plain_charge = 2};
constexpr int kTurnWordSides = 4 + 2;

// This frame's aim target and, when it changed, the restart of the approach.
// False while an unwind passes.
bool choose_target(const records& rec) {
  const u32 part = rec.part, owner = rec.owner;
  g::pc(0x80056F08u);
  const u32 ctl = g::rd16(owner + OBJ_DRAW_FLAGS);
  g::r(g::A0, ctl);
  g::charge(gx::words(0x80056F08u, 0x80056F14u));  // the control test, v0 = -1 in its delay slot
  if (!(ctl & DRAWF_AIMING)) {
    g::r(g::V0, 0xFFFFFFFFu);
    g::pc(0x80057110u);
    g::wr16(part + PART_TARGET_KEY, 0xFFFF);
    g::charge(1);
    gx::skips(gx::words(0x80056F18u, 0x8005710Cu));  // the target's steps
    return true;
  }
  g::pc(0x80056F18u);
  const s32 id = g::rds16(owner + OBJ_TARGET_ID);
  g::charge(gx::words(0x80056F18u, 0x80056F20u));

  constexpr int kObject = gx::words(0x80057028u, 0x80057094u), kPlayer = gx::words(0x80056F24u, 0x80057024u);
  constexpr int kChange = gx::words(0x80057098u, 0x80057104u);  // up to the jump and store of the ways out
  s32 code;
  if (id < 0) {
    gx::skips(kObject);  // the object target
    const s32 n = choose_player(owner, 0x80056F24u);
    if (n < 0) {
      g::wr16(part + PART_TARGET_KEY, 0xFFFF);
      g::charge(kPlayer - 22 + 2);  // with the jump and store at 0x80057108
      gx::skips(22 + kChange + 1);  // the player's copy, the target change, the aim switch's store
      return true;
    }
    take_target(part, player_record::record(u32(n)));
    code = n;
    g::charge(kPlayer - 8);
    gx::skips(8);  // the way without a player
  } else {
    gx::skips(kPlayer);  // the player target
    g::pc(0x80057028u);
    s32 idx;
    if (!find_object(u32(id), 0x8005702Cu, false, idx)) return false;
    constexpr int kLooked = 1 + 2 + 4;  // the lookup's move, its pair and the answer's words
    if (idx < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(idx));
      g::charge(2);
      gx::skips(kObject - kLooked + kChange + 1);  // the object's copy, the target change, the aim switch's store
      return true;
    }
    const u32 r = object_pool::record(idx);
    if (g::rd32(r + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) {
      take_target(part, r + OBJ_WORLD_POS);
      code = s32(g::rds16(owner + OBJ_TARGET_ID)) + 2;
    } else {
      code = -1;
    }
    g::charge(kObject - kLooked);
  }

  g::pc(0x80057098u);
  if (code < 0) {
    g::wr16(part + PART_TARGET_KEY, u16(code));
    g::charge(3);                // its test and the store at 0x80057110
    gx::skips(kChange - 2 + 2);  // the change, the jump and store of the ways out
    return true;
  }
  if (g::rds16(part + PART_TARGET_KEY) == code) {
    g::wr16(part + PART_TARGET_KEY, u16(code));
    g::charge(4 + 2);
    gx::skips(kChange - 4 + 1);  // the new target's steps, the aim switch's store
    return true;
  }
  restart_approach(part, 0x802C04E4u);
  g::wr16(part + PART_TARGET_KEY, u16(code));
  g::charge(kChange - 9 + 2);
  gx::skips(9 + 1);  // the other side's copy, the aim switch's store
  return true;
}

// The pivot point, the direction from it to the aim point and the cone test;
// true when the direction was accepted as the aim direction.
bool cone_test(const records& rec, u32 sp) {
  const u32 part = rec.part, owner = rec.owner;
  const fs zero{};
  // The pivot: the world position moved along row 1, then along row 0.
  g::pc(0x800571B8u);
  const fs k1 = k(0x802C04F4u), k0 = k(0x802C04F8u);
  s32 pivot[3];
  for (u32 j = 0; j < 3; ++j) {
    const fs p = fs::cvt(g::rds32(part + PART_POS + 4 * j));
    pivot[j] = fs::trunc(p + (fs::cvt(g::rds16(part + PART_MATRIX + 6 + 2 * j)) * k1));
    g::wr32(sp + 24 + 4 * j, u32(pivot[j]));
  }
  for (u32 j = 0; j < 3; ++j) {
    const fs p = fs::cvt(pivot[j]);
    pivot[j] = fs::trunc(p + (fs::cvt(g::rds16(part + PART_MATRIX + 2 * j)) * k0));
    g::wr32(sp + 24 + 4 * j, u32(pivot[j]));
  }
  g::charge(gx::words(0x800571B8u, 0x800572E8u));

  g::pc(0x800572ECu);
  g::r(g::A3, owner + OBJ_WORLD_MATRIX);
  fs d[3];
  for (u32 j = 0; j < 3; ++j) {
    d[j] = fs::cvt(s32(g::rd32(part + PART_AIM_POINT + 4 * j) - u32(pivot[j])));
    g::wrf(sp + 40 + 4 * j, d[j]);
  }
  g::r(g::A1, part + PART_AIM_DIR);
  const fs len = length(d[0], d[1], d[2]);
  g::charge(gx::words(0x800572ECu, 0x8005736Cu));

  g::pc(0x80057370u);
  if (g::le(len, zero)) {
    g::charge(3);
    gx::skips(gx::words(0x80057370u, 0x8005743Cu) - 3);  // the cone test
    return false;
  }
  const fs inv = k(0x802C04FCu) / len;
  const fs t0 = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12)) * d[0];
  const fs t1 = t0 + (fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12 + 2)) * d[1]);
  const fs dot = t1 + (fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12 + 4)) * d[2]);
  const fs cosv = (dot * inv) * k(0x802C0500u);
  const fs f = inv * k(0x802C0504u);
  const fs dx = d[0] * f;
  g::wrf(sp + 40, dx);
  const fs dy = d[1] * f;
  g::wrf(sp + 44, dy);
  const fs dz = d[2] * f;
  const bool inside = g::lt(k(0x802C0508u), cosv);
  g::wrf(sp + 48, dz);
  g::charge(gx::words(0x80057370u, 0x8005743Cu) - (inside ? 0 : 8));
  if (!inside) gx::skips(8);  // the aim direction's copy
  if (inside) {
    g::wrf(part + PART_AIM_DIR, dx);
    g::r(g::A1, part + PART_AIM_DIR + 4);
    g::wr32(part + PART_AIM_DIR + 4, g::rd32(sp + 44));
    g::wr32(part + PART_AIM_DIR + 8, g::rd32(sp + 48));
  }
  return inside;
}

// The aim weight rises while a live target lies inside the cone, else falls.
void weigh(u32 part, bool inside) {
  constexpr int kOk = 2, kKey = 3, kRise = 8, kFall = gx::words(0x80057440u, 0x80057494u) - kOk - kKey - kRise;
  g::pc(0x80057440u);
  g::charge(kOk);
  if (inside) g::charge(kKey);
  if (inside && g::rds16(part + PART_TARGET_KEY) >= 0) {
    const fs w = g::rdf(part + PART_AIM_WEIGHT) + k(0x802C050Cu);
    g::wrf(part + PART_AIM_WEIGHT, w);
    g::charge(kRise - 1);
    if (g::lt(k(0x802C0510u), w)) {
      g::wrf(part + PART_AIM_WEIGHT, k(0x802C0510u));
      g::charge(1);
    } else {
      gx::skips(1);  // the bound's store
    }
    gx::skips(kFall);  // the fall
  } else {
    const fs w = g::rdf(part + PART_AIM_WEIGHT) - k(0x802C0514u);
    g::wrf(part + PART_AIM_WEIGHT, w);
    g::charge(kFall - 1);
    if (g::lt(w, fs{})) {
      g::wrf(part + PART_AIM_WEIGHT, fs{});
      g::charge(1);
    } else {
      gx::skips(1);  // the bound's store
    }
    gx::skips(kRise + (inside ? 0 : kKey));  // the rise, the key's test
  }
}

// The angle of the vector at `v` against row 1 of the part's world matrix,
// from the cosine between them (constants K_hi, K_mid, K_lo, K_neg, K_one,
// K_base from `c`), its words from `pc` up to `end`. False while an unwind
// passes.
bool row_angle(u32 part, u32 v, u32 c, u32 pc, u32 site, u32 end, fs& out) {
  const fs zero{};
  const int words = gx::words(pc, end - 4);
  auto left = [words](int ran) { gx::skips(words - ran); };  // the rest of the step
  g::pc(pc);
  const u32 row = part + PART_MATRIX + 6;
  const fs lv = length(g::rdf(v), g::rdf(v + 4), g::rdf(v + 8));
  if (g::le(lv, zero)) {
    out = k(c + 4);
    g::charge(12);
    left(12);
    return true;
  }
  const fs t0 = fs::cvt(g::rds16(row));
  const fs t1 = fs::cvt(g::rds16(row + 2));
  const fs lr = length(t0, t1, fs::cvt(g::rds16(row + 4)));
  if (g::le(lr, zero)) {
    out = k(c + 4);
    g::charge(30);
    left(30);
    return true;
  }
  const fs t2 = g::rdf(v) * fs::cvt(g::rds16(row));
  const fs t3 = t2 + (g::rdf(v + 4) * fs::cvt(g::rds16(row + 2)));
  const fs dot = t3 + (g::rdf(v + 8) * fs::cvt(g::rds16(row + 4)));
  const fs cosv = dot / (lv * lr);
  g::f(12, cosv);
  const int cosine = gx::words(pc, site - 4) - 20;
  g::charge(cosine);
  if (g::le(k(c), cosv)) {
    out = zero;
    g::charge(3);
    left(cosine + 3);
    return true;
  }
  if (g::eq(cosv, zero)) {
    out = k(c + 4);
    g::charge(5);
    left(cosine + 5);
    return true;
  }
  if (g::le(cosv, k(c + 8))) {
    out = k(c + 12);
    g::charge(7);
    left(cosine + 7);
    return true;
  }
  const fs e = k(c + 16) - (cosv * cosv);
  const fs s = g::lt(e, zero) ? zero : fs::sqrt(e);
  g::f(12, cosv / s);
  g::charge(14);
  if (!g::call(kAtan, site)) return false;  // arctangent of f12
  g::pc(site + 8);
  out = k(c + 20) - g::f(0);
  const int after = gx::words(site + 8, end - 4);
  g::charge(after);
  left(cosine + 14 + 2 + after);  // the ways out before the call
  return true;
}

// Row i of the world matrix times the first aim rotation PART_TURN_MATRIX.
void turn_rows(u32 part) {
  const u32 m = part + PART_MATRIX, r = part + PART_TURN_MATRIX;
  auto e = [r](u32 j, u32 c) { return s32(g::rds16(r + 2 * (3 * j + c))); };
  for (u32 i = 0; i < 3; ++i) {
    const s32 w0 = g::rds16(m + 6 * i), w1 = g::rds16(m + 6 * i + 2), w2 = g::rds16(m + 6 * i + 4);
    const u32 c0 = mad_lo(mul(w0, e(0, 0)), w1, e(1, 0), w2, e(2, 0));
    const u32 c1 = mad_lo(mul(w0, e(0, 1)), w1, e(1, 1), w2, e(2, 1));
    const u32 c2 = mul(w0, e(0, 2)) + mul(w1, e(1, 2)) + mul(w2, e(2, 2));
    g::charge(3 * 4);  // the row's four multiply-adds (mad_lo counts them, mul the products)
    g::wr16(m + 6 * i + 4, u16(q14(c2)));
    g::wr16(m + 6 * i, u16(q14(c0)));
    g::wr16(m + 6 * i + 2, u16(q14(c1)));
  }
}

// The two turns: about the parent's row 1 by the difference of the plane
// angles, then about the part's new row 0 by the difference of the row
// angles. f0 holds the aim plane angle and f22 the reference plane angle.
bool turn(const records& rec, u32 sp) {
  const u32 part = rec.part;
  const fs zero{};
  // The aim plane angle corrected by the aim direction's height.
  g::pc(0x80057588u);
  fs aim = g::f(0);
  const fs h = (g::rdf(part + PART_AIM_DIR + 4) * g::f(20)).abs();
  const fs base = k(0x802C051Cu) - h;
  const bool mirrored = (g::rd16(rec.owner + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  aim = aim + (base * k(mirrored ? 0x802C0524u : 0x802C0520u));
  g::charge(gx::words(0x80057588u, 0x800575BCu) - (mirrored ? 0 : 2));
  if (!mirrored) gx::skips(2);  // the mirrored factor's load

  g::pc(0x800575C0u);
  for (u32 j = 0; j < 3; ++j) g::wr32(sp + 56 + 4 * j, u32(s32(g::rds16(rec.parent + PART_MATRIX + 6 + 2 * j))));
  g::charge(6);

  g::pc(0x800575D8u);
  const fs a1 = (((aim - g::f(22)) * g::rdf(part + PART_AIM_WEIGHT)) * k(0x802C0528u)) / k(0x802C052Cu);
  const u32 turn1 = pose_maths::unsigned_word(a1, k(0x802C0530u), kTurnWord);
  g::r(g::V1, turn1);
  g::charge(gx::words(0x800575D8u, 0x8005762Cu) - kTurnWordSides);

  g::pc(0x80057630u);
  const fs r1 = length_of_words(sp + 56);
  g::r(g::A0, part + PART_TURN_MATRIX);
  if (g::le(r1, zero)) {
    store_identity(part + PART_TURN_MATRIX);
    g::charge(gx::words(0x80057630u, 0x800576B0u));
    gx::skips(gx::words(0x800576B4u, 0x80057820u));  // the rotation
  } else {
    g::charge(gx::words(0x80057630u, 0x800576B0u) - 11);
    gx::skips(11);  // the identity's stores
    g::pc(0x800576B4u);
    axis_rotation(sp + 56, r1, k(0x802C0534u), turn1, k(0x802C0538u), part + PART_TURN_MATRIX, false);
    g::charge(gx::words(0x800576B4u, 0x80057820u));
  }

  g::pc(0x80057824u);
  turn_rows(part);
  g::charge(gx::words(0x80057824u, 0x800579E8u));

  fs ref;
  if (!row_angle(part, sp + 40, 0x802C053Cu, 0x800579ECu, 0x80057BA8u, 0x80057BBCu, ref)) return false;
  g::f(22, ref);
  g::r(g::A0, part + PART_AIM_DIR);
  fs aim_row;
  if (!row_angle(part, part + PART_AIM_DIR, 0x802C0554u, 0x80057BBCu, 0x80057D78u, 0x80057D88u, aim_row)) return false;
  g::r(g::A0, part + PART_AIM_DIR);

  g::pc(0x80057D88u);
  for (u32 j = 0; j < 3; ++j) g::wr32(sp + 72 + 4 * j, u32(s32(g::rds16(part + PART_MATRIX + 2 * j))));
  const fs a2 = (((aim_row - g::f(22)) * g::rdf(part + PART_AIM_WEIGHT)) * k(0x802C056Cu)) / k(0x802C0570u);
  const u32 turn2 = pose_maths::unsigned_word(a2, k(0x802C0574u), kTurnWord);
  g::r(g::V1, turn2);
  g::charge(gx::words(0x80057D88u, 0x80057DF4u) - kTurnWordSides);

  g::pc(0x80057DF8u);
  const fs r2 = length_of_words(sp + 72);
  g::r(g::A0, part + PART_AIM_MATRIX);
  if (g::le(r2, zero)) {
    store_identity(part + PART_AIM_MATRIX);
    g::charge(gx::words(0x80057DF8u, 0x80057E7Cu));
    gx::skips(gx::words(0x80057E80u, 0x80057FECu));  // the rotation
  } else {
    g::charge(gx::words(0x80057DF8u, 0x80057E7Cu) - 11);
    gx::skips(11);  // the identity's stores
    g::pc(0x80057E80u);
    axis_rotation(sp + 72, r2, k(0x802C0578u), turn2, k(0x802C057Cu), part + PART_AIM_MATRIX, false);
    g::charge(gx::words(0x80057E80u, 0x80057FECu));
  }
  gx::skips(gx::words(0x80057FF0u, 0x80058014u));  // the identity's entry at rest
  return true;
}

// Everything after the pose: aim state, target, approach, cone, weight, the
// reference direction and plane angles, the turns and the draw.
bool aim_and_draw(const records& rec, u32 sp) {
  const u32 part = rec.part, owner = rec.owner;
  init_aim(kInit, part);
  if (!choose_target(rec)) return false;
  approach(part, 0x802C04E8u, 0x80057114u, 0x80057138u, 0x800571B8u);
  weigh(part, cone_test(rec, sp));

  g::pc(0x80057498u);
  g::r(g::S0, rec.parent + PART_MATRIX + 12);
  g::charge(7);
  if (!g::lt(fs{}, g::rdf(part + PART_AIM_WEIGHT))) {
    // At rest: the second aim rotation is the identity.
    g::pc(0x80057FF0u);
    g::r(g::V0, 0x4000);
    store_identity(part + PART_AIM_MATRIX);
    g::charge(gx::words(0x80057FF0u, 0x80058014u));
    gx::skips(gx::words(0x800574B4u, 0x80057FECu));  // the reference direction, the angles and the turns
    return draw_part(kDrawing, rec, sp);
  }

  // The reference direction: the owner's row 2 turned by a fixed angle about y.
  g::pc(0x800574B4u);
  const fs f20 = k(0x802C0518u);
  g::f(20, f20);
  const fs s = fs::cvt(g::rds16(kSineTable + 2 * 0x2D28)) * f20;
  const fs c = fs::cvt(g::rds16(kSineTable + 2 * 0xED28)) * f20;
  auto row2 = [owner](u32 k) { return fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12 + 2 * k)); };
  const fs x = s * row2(0);
  g::wrf(sp + 40, x + (c * row2(2)));
  g::wrf(sp + 44, row2(1));
  const fs z = (-c) * row2(0);
  g::wrf(sp + 48, z + (s * row2(2)));
  g::charge(gx::words(0x800574B4u, 0x8005755Cu));

  // The reference and aim directions as angles in the parent's plane of rows 0 and 2.
  g::pc(0x80057560u);
  g::r(g::S1, rec.parent + PART_MATRIX);
  g::charge(gx::words(0x80057560u, 0x80057570u) - 5);
  if (!gx::call3(kPlaneAngle, 0x8005756Cu, sp + 40, g::r(g::S0), g::r(g::S1))) return false;  // plane angle
  g::pc(0x80057574u);
  g::f(22, g::f(0));
  g::charge(gx::words(0x80057574u, 0x80057584u) - 5);
  if (!gx::call3(kPlaneAngle, 0x80057580u, g::r(g::S2) + PART_AIM_DIR, g::r(g::S0), g::r(g::S1))) return false;

  if (!turn(rec, sp)) return false;
  return draw_part(kDrawing, rec, sp);
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(800568D8, 8005809C) {
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(kPose);
  const flow f = pose(kPose, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON && !aim_and_draw(rec, fr.sp())) return;
  leave(kPose, fr);
}
