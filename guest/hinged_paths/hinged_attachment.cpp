// The per-frame routine of a hinged attachment: it turns about its hinge
// (its local y angle) towards a target angle, settles there with a damped
// swing, and is posed in its parent's frame (world position, world matrix,
// world angles read back from it) and drawn; a finished parent, or a part
// record of another kind, makes it let go.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"

namespace hinged_paths {

namespace {

constexpr u32 kParentLits = 0x802C0AECu;  // K, then triples: z level, y level, z, x, y
constexpr u32 kPartLits = 0x802C0B2Cu;

struct saved {
  int reg;
  u32 slot;
};
constexpr saved kSaved[] = {{g::S0, 32}, {g::S1, 36}, {g::S2, 40}, {g::S3, 44}, {g::S4, 48}, {g::S5, 52}};

// The split of the first phase's 124 words (0x8006DEA0 up to the second
// phase at 0x8006E090) between its steps is an estimate: the prologue and
// the pause test 15, the skip mark's test 3 and its clear 3, the update's
// test 4 and call 3, the flags 6 and the release 5, the state's dispatch 5,
// the turn 56 (42 of it on every turn), the swing 24.
constexpr int kSkipTest = 3, kSkipClear = 3, kUpdateTest = 4, kUpdateCall = 3, kFlags = 6, kRelease = 5, kDispatch = 5,
              kTurnWords = 56, kSwingWords = 24;
constexpr int kAfterPause =
    kSkipTest + kSkipClear + kUpdateTest + kUpdateCall + kFlags + kRelease + kDispatch + kTurnWords + kSwingWords;
// Where the first phase's steps stand, laid by their words from the entry.
constexpr u32 kEntry = 0x8006DEA0u, kUpdateSite = kEntry + 4u * (15 + 3 + 3 + 4 + 1), kFlagsAt = kUpdateSite + 8;
constexpr u32 kTurnAt = kFlagsAt + 4u * (6 + 5 + 5), kSwingAt = kTurnAt + 4u * 56;
static_assert(kSwingAt + 4u * 24 == 0x8006E090u);

void turning(u32 s, s32 dir) {
  g::pc(kTurnAt);
  const s16 boost = s16(g::rd16(s + HINGED_BOOST) - 1);
  g::wr16(s + HINGED_BOOST, u16(boost));
  if (boost >= 0) {
    g::wr16(s + HINGED_SPEED, u16(g::rd16(s + HINGED_SPEED) + 140));
    g::charge(3);
  } else {
    gx::skips(3);  // the boost
  }
  s16 k = s16(g::rd16(s + HINGED_AMP) + 8);
  g::wr16(s + HINGED_AMP, u16(k));
  if (k >= 64) {
    g::wr16(s + HINGED_AMP, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the count's reset
  }
  const s32 sp = g::rds16(s + HINGED_SPEED), kk = g::rds16(s + HINGED_AMP);
  const s32 sp2 = s32(u32(sp) - u32(s32(u32(kk) + u32(sp)) >> 5));
  g::wr16(s + HINGED_SPEED, u16(sp2));
  const s32 hinge = g::rds16(s + OBJ_LOCAL_ANGLE_Y), target = g::rds16(s + HINGED_TARGET);
  s32 d = s32(u32(hinge) - u32(target));
  if (d < 0) {
    d = s32(0u - u32(d));
    g::charge(1);
  } else {
    gx::skips(1);  // the negation
  }
  const s32 step = mul(dir, (s32(s16(sp2)) + (d >> 5)) >> 1);
  const s32 n = s32(u32(hinge) + u32(step));
  g::wr16(s + OBJ_LOCAL_ANGLE_Y, u16(n));
  const s32 r = s16(u32(n) - g::rd16(s + HINGED_TARGET));
  g::charge(42);
  if (mul(dir, r) < 0) {
    gx::skips(8);  // the arrival
    return;
  }
  g::wr16(s + OBJ_FRAME_STATE, 3);
  g::wr16(s + OBJ_LOCAL_ANGLE_Y, g::rd16(s + HINGED_TARGET));
  g::wr16(s + HINGED_AMP, u16(step));
  g::wr16(s + HINGED_SPEED, 0);
  g::charge(8);
}

void swing(u32 s) {
  g::pc(kSwingAt);
  const s32 a = g::rds16(s + HINGED_AMP);
  const u32 p = g::rd16(s + HINGED_SPEED);
  const s32 c = sine(p + 0x4000u);
  g::wr16(s + OBJ_LOCAL_ANGLE_Y, u16(g::rd16(s + HINGED_TARGET) + u32(mul(a, c) >> 14)));
  const u16 np = u16(p + 1024u);
  g::wr16(s + HINGED_SPEED, np);
  g::charge(20);
  if (s16(np) == 0x4000 || s16(np) == -0x4000) {
    g::wr16(s + HINGED_AMP, u16(g::rds16(s + HINGED_AMP) >> 1));
    g::charge(4);
  } else {
    gx::skips(4);  // the halving
  }
}

// World angles read back from the world matrix by its row 1; false while an
// unwind passes. The matrix is read again after every arctangent call, x is
// stored before z or y each as it comes, y cleared first, and every root
// of a value below 0 is taken as 0.
constexpr pose_maths::row_one_step::charges kAngleCharges{.entry = 8,
                                                          .pole = 0,
                                                          .upright = 0,
                                                          .general = 0,
                                                          .arctan = 2,
                                                          .x_args = 12,
                                                          .projections = 50,
                                                          .w_length = 12,
                                                          .y_args = 0,
                                                          .tail = 0,
                                                          .conv = 10,
                                                          .length_exit = 0,
                                                          .upright_test = 4,
                                                          .conv_high = 2,
                                                          .pole_tail = 0,
                                                          .upright_tail = 0,
                                                          .general_tail = 0};
// The step from `entry`, its arctangent calls where its words lay them: the
// entry, the pole's way, the upright test, the upright's way, then the
// general way's z, x and y.
constexpr pose_maths::row_one_step angles_step(u32 s, u32 lits, u32 entry) {
  constexpr auto& c = kAngleCharges;
  constexpr int angle = c.arctan + 2 + c.conv + c.conv_high;  // a call with its moves and its conversion
  const u32 upright_way = entry + 4u * u32(c.entry + c.pole + angle + c.pole_tail + c.upright_test);
  const u32 general_way = upright_way + 4u * u32(c.upright + angle + c.upright_tail);
  return {.matrix = s + OBJ_WORLD_MATRIX,
          .angles = s + OBJ_WORLD_ANGLES,
          .conv = lits + 4,
          .pole_site = entry + 4u * u32(c.entry + c.pole + c.arctan),
          .upright_site = upright_way + 4u * u32(c.upright + c.arctan),
          .z_site = general_way + 4u * u32(c.general + c.arctan),
          .x_site = general_way + 4u * u32(c.general + angle + c.x_args + c.arctan),
          .y_site = general_way +
                    4u * u32(c.general + 2 * angle + c.x_args + c.projections + c.w_length + c.y_args + c.arctan),
          .no_z = false,
          .store_at_end = false,
          .keeps_projections = false,
          .entry_pc = entry,
          .pc_after_calls = true,
          .rereads = true,
          .lengths = pose_maths::kRootsGuardedLengthsTested,
          .charge = kAngleCharges};
}
bool world_angles(u32 s, u32 lits, u32 entry) { return pose_maths::row_one_angles(angles_step(s, lits, entry)); }

// The second phase's steps (0x8006E090 up to the return at 0x8006ED7C): the
// local matrix's four moves and jal pair, the carrier's tests and ways (the
// two copies and the two frames' poses; the copies take the matrix), the
// draw's three moves and jal pair, the epilogue, the return's pair. Each
// step but the return's pair holds its share of the words they leave in
// proportion to its own, charged beside it. The steps stand where these
// words lay them.
constexpr gx::step kSecondSteps[] = {
    {.name = "matrix", .words = 4 + 2},
    {.name = "choice", .words = 6},
    {.name = "alone", .words = 32},
    {.name = "part_test", .words = 4},
    {.name = "let_go", .words = 6},
    {.name = "let_go_copy", .words = 32},
    {.name = "parent_position", .words = kFramePositionWords},
    {.name = "parent_product", .words = 3 + 2},
    {.name = "parent_angles", .words = pose_maths::row_one_words(angles_step(0, 0, 0))},
    {.name = "part_position", .again = "parent_position"},
    {.name = "part_product", .again = "parent_product"},
    {.name = "part_angles", .again = "parent_angles"},
    {.name = "draw", .words = 3 + 2},
    {.name = "epilogue", .words = 11},
    {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kSecond = gx::lay_out({.first = 0x8006E090u, .last = 0x8006ED80u}, kSecondSteps);
constexpr gx::laid<kSecond> second;
constexpr carrier_pose kPose = {
    .matrix = true, .parent_lits = kParentLits, .part_lits = kPartLits, .angles = world_angles};

// The pose in the parent's frame and the draw; false while an unwind passes.
bool pose_and_draw(u32 s) {
  g::pc(second.at("matrix"));
  second.lead("matrix");
  if (!gx::call4(kRotYXZ, second.site("matrix", 4), u32(s32(g::rds16(s + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(s + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(s + OBJ_LOCAL_ANGLES + 4))),
                 s + OBJ_LOCAL_MATRIX))
    return false;
  if (!pose_in_carrier(kPose, second, s)) return false;
  g::pc(second.at("draw"));
  second.lead("draw");
  return gx::call3(kModelPacket, second.site("draw", 3), u32(s32(g::rds16(s + OBJ_MODEL))), s + OBJ_WORLD_POS,
                   s + OBJ_WORLD_MATRIX);
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = direction (+1 or -1), a1 = non-zero: no settle swing, a2 = the record.
GUEST_ROUTINE(8006DEA0, 8006ED80) {
  gx::frame fr(72, 56);
  for (const auto& k : kSaved) fr.keep(k.reg, k.slot);
  g::wr32(fr.sp() + 64, g::f(20).bits);
  g::wr32(fr.sp() + 68, g::f(22).bits);
  const s32 dir = g::rs(g::A0);
  const u32 swing_off = g::r(g::A1), s = g::r(g::A2);
  g::r(g::S0, s);
  g::r(g::S1, u32(dir));
  g::r(g::S2, swing_off);
  auto leave = [&] {
    g::pc(second.at("epilogue"));
    for (const auto& k : kSaved) fr.restore(k.reg, k.slot);
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 64)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 68)));
    second.run("epilogue");
    fr.pop();
    g::ret();
  };
  g::pc(kEntry);
  g::charge(15);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(kAfterPause);  // paused: the rest of the first phase
  } else {
    g::charge(kSkipTest);
    if (g::rds16(s + OBJ_SKIP_UPDATE) != 0) {
      g::wr16(s + OBJ_SKIP_UPDATE, 0);
      g::charge(kSkipClear);
      // The rest of the first phase and the second but for its epilogue.
      gx::skips(kAfterPause - kSkipTest - kSkipClear);
      second.skip("matrix", "draw");
      return leave();
    }
    gx::skips(kSkipClear);  // the skip mark's clear
    g::charge(kUpdateTest);
    if (g::rd32(s + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(kObjectUpdate, kUpdateSite, s + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateCall);  // the update
    }
    g::pc(kFlagsAt);
    const u32 f = g::rd32(s + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME;
    g::wr32(s + OBJ_STATE_FLAGS, f);
    g::charge(kFlags);
    if (f & OBJF_REMOVE) {
      g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(kRelease);
      // The dispatch, the turn, the swing and the second phase but for its
      // epilogue.
      gx::skips(kDispatch + kTurnWords + kSwingWords);
      second.skip("matrix", "draw");
      return leave();
    }
    gx::skips(kRelease);  // the release
    const s32 state = g::rds16(s + OBJ_FRAME_STATE);
    g::charge(kDispatch);
    if (state == 2) {
      turning(s, dir);
      gx::skips(kSwingWords);  // the swing
    } else if (state == 3 && swing_off == 0) {
      swing(s);
      gx::skips(kTurnWords);  // the turn
    } else {
      gx::skips(kTurnWords + kSwingWords);  // neither
    }
  }
  if (!pose_and_draw(s)) return;
  leave();
}
