// How a tracking part follows its target each frame: the approach of the aim
// point from where it stood toward the target, the direction to it tilted
// about the axis across the owner's up row, the facing test against the
// owner's forward row, the aim weight that rises while aiming and falls
// otherwise, the turn of the world matrix toward the aim, and the draw.
#include "guest/turning_parts/turning_parts.h"

namespace turning_parts {

namespace {

// The tilt angle word of step 5.
u32 tilt_word(const aim_layout& A, const records& rec) {
  switch (A.tilt) {
    case TILT_OWN:
      g::charge(gx::words(A.setup, A.vector - 4));
      return u32(s32(g::rds16(rec.part + TURNING_TILT)) >> 2) + 0x800u;
    case TILT_PARENT:
      g::charge(gx::words(A.setup, A.vector - 4));
      return 0u - u32(g::rd16(rec.parent + TURNING_TILT));
    case TILT_CHOICE:
      break;
  }
  // Three fixed angles, else 0x1000 plus the source divided by 8 (rounded down).
  const s32 h = g::rds16(rec.part + TURNING_TILT);
  u32 a;
  // Each path leaves out the jumps past the later tests and their slots
  // and the tests it does not reach.
  if (h == 1) {
    a = 0x1155;
    g::charge(12);
    gx::skips(13);  // the later tests, the rule
  } else if (h == 2) {
    a = 0x1222;
    g::charge(15);
    gx::skips(2 + 8);  // the first jump, the third test and the rule
  } else if (h == 3) {
    a = 0x12AA;
    g::charge(17);
    gx::skips(2 + 2 + 4);  // the first two jumps, the rule
  } else {
    a = 0x1000u + u32(s32(u32(g::rd16(rec.part + TURNING_TILT)) << 16) >> 19);
    g::charge(19);
    gx::skips(2 + 2 + 2);  // the three jumps and their slots
  }
  g::charge(5);
  return a;
}

// Steps 8a to 8e: the aim vector turned about the axis across it and the
// owner's row 1 by the tilt angle; the result replaces the aim vector. The
// sub-steps have no addresses of their own: the step's words are charged at
// its end, less the side of the axis length's test that the path leaves out.
void tilt(const aim_layout& A, const records& rec, u32 sp, u32 angle, fs inv) {
  const u32 part = rec.part, owner = rec.owner;
  auto c = [&A](u32 k) { return g::rdf(A.consts + 4 * k); };
  g::pc(A.tilt_step);
  const fs nx = g::rdf(sp + 48) * inv;
  g::wrf(sp + 48, nx);
  const fs ny = g::rdf(sp + 52) * inv;
  g::wrf(sp + 52, ny);
  const fs nz = g::rdf(sp + 56) * inv;
  g::wrf(sp + 56, nz);
  const fs ux = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 6)),
           uy = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 6 + 2)),
           uz = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 6 + 4));
  const fs t0 = uy * nz;
  g::wr32(sp + 64, u32(fs::trunc(t0 - (ny * uz))));
  const fs t1 = uz * nx;
  g::wr32(sp + 68, u32(fs::trunc(t1 - (nz * ux))));
  const fs t2 = ux * ny;
  g::wr32(sp + 72, u32(fs::trunc(t2 - (nx * uy))));
  for (u32 k = 0; k < 3; ++k)
    g::wr32(sp + 80 + 4 * k, g::rd32(part + PART_AIM_POINT + 4 * k) - g::rd32(sp + 32 + 4 * k));

  const fs m = length_of_words(sp + 64);
  // Each path leaves out the root's or the zero's word of the length's guard,
  // and the other side: the identity's 12 words or the rotation's 120 (an
  // estimate of the split).
  const bool flat = g::le(m, fs{});
  const int left = 1 + (flat ? 120 : 12);
  gx::skips(left);
  if (flat) {
    store_identity(sp + 104);
  } else {
    axis_rotation(sp + 64, m, c(5), angle, c(6), sp + 104, true);
  }

  const fs scale = c(7);
  const fs dx = fs::cvt(g::rds32(sp + 80)), dy = fs::cvt(g::rds32(sp + 84)), dz = fs::cvt(g::rds32(sp + 88));
  auto r = [sp, scale](u32 k) { return fs::cvt(g::rds16(sp + 104 + 2 * k)) * scale; };
  for (u32 j = 0; j < 3; ++j) {
    const fs e0 = r(j);
    const fs a = dx * e0;
    const fs e1 = r(3 + j);
    const fs b = a + (dy * e1);
    const fs e2 = r(6 + j);
    g::wr32(sp + 92 + 4 * j, u32(fs::trunc(b + (dz * e2))));
  }
  for (u32 j = 0; j < 3; ++j) g::wrf(sp + 48 + 4 * j, fs::cvt(g::rds32(sp + 92 + 4 * j)));
  g::charge(gx::words(A.tilt_step, A.facing - 4) - left);
}

}  // namespace

void restart_approach(u32 part, u32 progress) {
  const bool resting = g::eq(g::rdf(part + PART_AIM_WEIGHT), fs{});
  const u32 from = resting ? PART_AIM_TARGET : PART_AIM_POINT;
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_AIM_FROM + 4 * k, g::rd32(part + from + 4 * k));
  g::wr32(part + PART_AIM_BLEND, resting ? g::rd32(progress) : 0u);
}

void approach(u32 part, u32 consts, u32 pc_progress, u32 pc_point, u32 pc_end) {
  auto c = [consts](u32 k) { return g::rdf(consts + 4 * k); };
  g::pc(pc_progress);
  const fs t = g::rdf(part + PART_AIM_BLEND) + c(0);
  g::wrf(part + PART_AIM_BLEND, t);
  if (g::lt(c(1), t)) {
    g::wrf(part + PART_AIM_BLEND, c(1));
    g::charge(gx::words(pc_progress, pc_point - 4));
  } else {
    g::charge(gx::words(pc_progress, pc_point - 4) - 1);
    gx::skips(1);  // the limit's store, the annulled delay slot
  }

  g::pc(pc_point);
  fs p = g::rdf(part + PART_AIM_BLEND);
  const fs q = c(2) - p;
  for (u32 k = 0; k < 3; ++k) {
    if (k) p = g::rdf(part + PART_AIM_BLEND);
    const fs a = q * fs::cvt(g::rds32(part + PART_AIM_FROM + 4 * k));
    const fs b = p * fs::cvt(g::rds32(part + PART_AIM_TARGET + 4 * k));
    g::wr32(part + PART_AIM_POINT + 4 * k, u32(fs::trunc(a + b)));
  }
  g::charge(gx::words(pc_point, pc_end - 4));
}

// The words of the seam's region up to the aim progress: the old code's load
// where it lies there (`load_in_region`), the seam's test and its store 2,
// the new target's step 25 (its test and end 7 and each of its two sides 9,
// an estimate of the split) and what the first phase's ways out reach.
bool aim_update(const aim_layout& A, const records& rec, u32 sp, s32 code, bool found, int region_run,
                bool load_in_region) {
  const u32 part = rec.part, owner = rec.owner;
  auto c = [&A](u32 k) { return g::rdf(A.consts + 4 * k); };
  const fs zero{};

  // Steps 1 and 2: a new target restarts the approach, from the target itself
  // while the part does not aim yet, else from the aim point.
  const int region = gx::words(A.seam, A.progress - 4), load = load_in_region ? 1 : 0;
  if (found) {
    g::pc(A.seam);
    const s32 old = g::rds16(part + PART_TARGET_KEY);
    g::r(g::V0, u32(old));
    if (old == code) {
      g::wr16(part + PART_TARGET_KEY, u16(code));
      g::charge(3);                  // the old code's load, the test and its store
      gx::skips(region - load - 2);  // the new target's step
    } else {
      g::pc(A.change);
      restart_approach(part, A.consts);
      g::wr16(part + PART_TARGET_KEY, u16(code));
      g::charge(1 + 1 + 7 + 9);              // the load, the test, the step and one side
      gx::skips(region - load - 1 - 7 - 9);  // the annulled store, the other side, the ways out's words
    }
  } else {
    gx::skips(region - region_run);  // the first phase's way out ran the rest
  }

  // Steps 3 and 4: the aim progress advances and the aim point follows it.
  approach(part, A.consts + 4, A.progress, A.point, A.setup);

  // Step 5: the world position kept in the frame, and the tilt angle.
  g::pc(A.setup);
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + 32 + 4 * k, g::rd32(part + PART_POS + 4 * k));
  const u32 angle = tilt_word(A, rec);
  g::r(g::T0, part + PART_AIM_POINT);
  g::r(g::A3, owner + OBJ_WORLD_MATRIX + 6);
  g::r(g::T2, owner + OBJ_WORLD_MATRIX + 12);
  g::r(g::T3, angle);
  g::f(26, zero);

  // Steps 6 to 9: the aim vector, tilted, and accepted as the aim direction
  // when it faces along the owner's row 2.
  const int flag_reg = A.weight == WEIGHT_PARENT_FLAG ? g::V1 : g::V0;
  bool accepted = false;
  g::pc(A.vector);
  fs d[3];
  for (u32 k = 0; k < 3; ++k) {
    d[k] = fs::cvt(s32(g::rd32(part + PART_AIM_POINT + 4 * k) - g::rd32(sp + 32 + 4 * k)));
    g::wrf(sp + 48 + 4 * k, d[k]);
  }
  g::r(g::T1, part + PART_AIM_DIR);
  const fs len = length(d[0], d[1], d[2]);
  g::r(flag_reg, 0);
  g::charge(gx::words(A.vector, A.inverse - 4) - 1);
  gx::skips(1);  // the root's or the zero's word of the length's guard
  if (g::le(len, zero)) gx::skips(gx::words(A.inverse, A.rise - 4));  // the tilt and the facing test
  if (!g::le(len, zero)) {
    g::pc(A.inverse);
    const fs inv = c(4) / len;
    g::f(24, inv);
    g::charge(gx::words(A.inverse, A.tilt_step - 4));
    if (angle & 0xFFFFu)
      tilt(A, rec, sp, angle, inv);
    else
      gx::skips(gx::words(A.tilt_step, A.facing - 4));  // the tilt

    g::pc(A.facing);
    const fs vx = g::rdf(sp + 48), vy = g::rdf(sp + 52), vz = g::rdf(sp + 56);
    const fs wx = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12)),
             wy = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12 + 2)),
             wz = fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 12 + 4));
    const fs f = g::f(24);
    const fs t0 = wx * vx;
    const fs t1 = t0 + (wy * vy);
    const fs facing = ((t1 + (wz * vz)) * f) * c(8);
    g::wrf(sp + 48, vx * f);
    g::wrf(sp + 52, vy * f);
    g::wrf(sp + 56, vz * f);
    accepted = g::lt(zero, facing);
    if (accepted) {
      for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_AIM_DIR + 4 * k, g::rd32(sp + 48 + 4 * k));
    }
    g::r(flag_reg, accepted ? 1u : 0u);
    // The accepted side's copy and flag, 7 words (an estimate).
    g::charge(gx::words(A.facing, A.rise - 4) - (accepted ? 0 : 7));
    if (!accepted) gx::skips(7);
  }

  // Step 10: the aim weight rises while a live target is faced, else falls.
  g::pc(A.rise);
  // The test 4 words and each side half of the rest (an estimate), its
  // limit's store in the delay slot of a branch-likely.
  const int way = (gx::words(A.rise, A.reorient - 4) - 4) / 2;
  bool limited;
  bool rise;
  if (A.weight == WEIGHT_PARENT_FLAG)
    rise = g::rds16(rec.parent + PART_AIM_HELD) != 0 && g::r(flag_reg) != 0 && g::rds16(part + PART_TARGET_KEY) >= 0;
  else
    rise = g::r(flag_reg) != 0 && g::rds16(part + PART_TARGET_KEY) >= 0;
  if (rise) {
    if (A.weight == WEIGHT_OWN_FLAG) g::wr16(part + PART_AIM_HELD, 1);
    const fs w = g::rdf(part + PART_AIM_WEIGHT) + c(9);
    g::wrf(part + PART_AIM_WEIGHT, w);
    limited = g::lt(c(10), w);
    if (limited) g::wrf(part + PART_AIM_WEIGHT, c(10));
  } else {
    if (A.weight == WEIGHT_OWN_FLAG) g::wr16(part + PART_AIM_HELD, 0);
    const fs w = g::rdf(part + PART_AIM_WEIGHT) - c(11);
    g::wrf(part + PART_AIM_WEIGHT, w);
    limited = g::lt(w, zero);
    if (limited) g::wrf(part + PART_AIM_WEIGHT, zero);
  }
  g::charge(4 + way - (limited ? 0 : 1));
  gx::skips(gx::words(A.rise, A.reorient - 4) - 4 - way + (limited ? 0 : 1));  // the other side, an annulled store

  // Step 11: the world matrix turned toward the aim direction by the weight.
  g::pc(A.reorient);
  g::r(g::A0, part + PART_MATRIX);
  if (!g::lt(zero, g::rdf(part + PART_AIM_WEIGHT))) {
    g::charge(5);
    gx::skips(gx::words(A.reorient, A.choice - 4) - 5);  // the turn and its copy
    return true;
  }
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + 48 + 4 * k, -g::rdf(part + PART_AIM_DIR + 4 * k));
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + 64 + 4 * k, fs::cvt(g::rds16(owner + OBJ_WORLD_MATRIX + 6 + 2 * k)));
  g::charge(gx::words(A.reorient, A.turn_call + 4) - 2 - 5);
  // Turns the world matrix toward the two vectors by the weight into PART_AIM_MATRIX.
  if (!gx::call5(kMatrixBlend, A.turn_call, part + PART_MATRIX, sp + 48, sp + 64, g::rd32(part + PART_AIM_WEIGHT),
                 part + PART_AIM_MATRIX))
    return false;
  g::pc(A.turn_call + 8);
  if (g::r(g::V0) != 0) {
    for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, g::rd16(part + PART_AIM_MATRIX + 2 * k));
    g::charge(gx::words(A.turn_call + 8, A.choice - 4));
  } else {
    g::charge(2);
    gx::skips(gx::words(A.turn_call + 8, A.choice - 4) - 2);  // the copy
  }
  return true;
}

bool draw_part(const aim_layout& A, const records& rec, u32 sp) {
  const u32 part = rec.part, owner = rec.owner;
  g::pc(A.choice);
  const int choice = gx::words(A.choice, A.draw - 4), draw = gx::words(A.draw, A.draw_call + 4);
  const s32 d = g::rds16(owner + OBJ_DRAW_SELECT);
  if (d < 0) {
    g::charge(4);
    gx::skips(choice - 4 + draw);  // the model's choice, the draw
    return true;
  }
  s32 m = g::rds16(part + PART_MODEL);
  if (m < kFirstModel) {
    g::charge(7);
    gx::skips(choice - 7 + draw);  // the second model's choice, the draw
    return true;
  }
  // The second model's test 4 words, its move in the delay slot of a
  // branch-likely (an estimate of the split).
  if (d > 0) {
    const s32 alt = g::rds16(part + PART_MODEL_ALT);
    if (alt >= kFirstModel) {
      m = alt;
      g::charge(choice);
    } else {
      g::charge(choice - 1);
      gx::skips(1);  // the annulled move
    }
  } else {
    g::charge(choice - 4);
    gx::skips(4);  // the second model's test
  }

  g::pc(A.draw);
  const u32 pos = part + PART_POS, mat = part + PART_MATRIX;
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    g::charge(gx::words(A.draw, A.alt_call + 4) - 5);
    gx::skips(draw - gx::words(A.draw, A.alt_call + 4) - 2);                      // the other builders
    if (!gx::call3(kModelPacketAlt, A.alt_call, u32(m), pos, mat)) return false;  // model packet, second kind
    g::charge(2);
    return true;
  }
  if (A.third_call && (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER)) {
    g::wr32(sp + 16, 0x060E);
    g::r(g::A3, 15);
    g::charge(gx::words(A.draw, A.third_call + 4) - 9);
    gx::skips(draw - (gx::words(A.draw, A.third_call + 4) - 2));  // the second builder's call, the plain one
    if (!gx::call3(kModelPacketThird, A.third_call, u32(m), pos, mat))
      return false;  // model packet with two prefix values
    g::charge(2);
    return true;
  }
  const int ran = A.third_call ? draw - 17 : draw - 9;
  g::charge(ran);
  gx::skips(draw - (ran + 5));                                    // the other builders' calls
  return gx::call3(kModelPacket, A.draw_call, u32(m), pos, mat);  // model packet
}

bool aim_and_draw(const target_layout& T, const aim_layout& A, const records& rec, u32 sp) {
  target t;
  if (!family_target(T, rec, A.seam, t)) return false;
  // The old code's load lies in the second phase where the hand-over has
  // only its branch and delay slot.
  if (!aim_update(A, rec, sp, t.code, t.found, t.region_run, gx::words(T.handover, A.seam - 4) == 2)) return false;
  return draw_part(A, rec, sp);
}

void run_member(const pose_layout& P, const target_layout& T, const aim_layout& A, bool (*after)(const records&)) {
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(P);
  const flow f = pose(P, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (!aim_and_draw(T, A, rec, fr.sp())) return;
    if (after && !after(rec)) return;
  }
  leave(P, fr);
}

}  // namespace turning_parts
