// A player's view pose from a key-framed track placed on a base pose: from a
// start frame on the track's angles are eased toward an aim (aim tables A)
// steered at a target object; the position is placed by the base, the
// rotation composed with the base's and written back as three angles.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;

namespace {

constexpr u32 kFrame = 216, kSlotS0 = 172, kSlotRa = 204, kSlotF20 = 208, kSlotF22 = 212;
constexpr u32 kBaseMatrix = 24, kTrackRotation = 48, kTrackPos = 72;  // frame locals

// The split of the routine's 907 words between its steps is an estimate:
// each step's own words, and its share of the range's words that no step
// names, in proportion to the step's own words within its half (the second
// half starts at 0x80039D0C, 464 words in): the first half's over the
// aimed steps, laid out below; the second half's, written `own + share`,
// stand with each step.

s32 el(u32 m, u32 i) { return g::rds16(m + 2 * i); }

// The target's direction seen from the slot's pivot in the base's frame.
template <class Lay>
bool target_aim(u32 tp, u32 base_pos, u32 m, u32 pivot, const aim_steps& aim, Lay lay, u16* tx, u16* ty) {
  s32 d[3];
  for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(tp + 4 * i) - g::rd32(base_pos + 4 * i));
  const fs k = g::rdf(0x802BFD1Cu);
  s32 v[3];
  for (u32 i = 0; i < 3; ++i) {
    const fs a = fs::cvt(el(m, 3 * i)) * k, b = fs::cvt(el(m, 3 * i + 1)) * k, c = fs::cvt(el(m, 3 * i + 2)) * k;
    const fs t0 = fs::cvt(d[0]) * a;
    const fs t1 = t0 + fs::cvt(d[1]) * b;
    const s32 l = fs::trunc(t1 + fs::cvt(d[2]) * c);
    v[i] = s32(u32(l) - g::rd32(pivot + 4 * i));
  }
  lay.run("direction");
  return aim_angles(v[0], v[1], v[2], aim, lay, tx, ty);
}

// R := R x M in Q14, a row at a time from the row's old values: each row
// 40 + 9, its products' extra cycles apart.
constexpr int kRowWords = 40 + 9;
void compose(u32 r, u32 m) {
  for (u32 i = 0; i < 3; ++i) {
    s16 row[3];
    for (u32 j = 0; j < 3; ++j) {
      u32 s = 0;
      for (u32 k = 0; k < 3; ++k) s += u32(el(r, 3 * i + k)) * u32(el(m, 3 * k + j));
      row[j] = s16(s32(s) >> 14);
    }
    for (u32 j = 0; j < 3; ++j) g::wr16(r + 2 * (3 * i + j), u16(row[j]));
    gx::host_multiplies(9);  // three products in each element of the row
    g::charge(kRowWords + 3 * 9);
  }
}

// The first half's steps in their order: the frame's sp move and ra store,
// the stack arguments and the start frame's tests, the kept registers; the
// aim-free pose (the stack argument's store, the five moves and the call's
// pair); the aimed pose's base rotation (the four moves, the call's pair),
// the set-up, the target's tests, the target's direction, the aim's sum
// and its arctangents, the steering, the evaluation (the four moves, the
// call's pair) and the easing.
constexpr gx::step kFirstHalfSteps[] = {{.name = "open", .fixed = 2},
                                        {.name = "args_and_tests", .fixed = 12},
                                        {.name = "keep_regs", .fixed = 10},
                                        {.name = "plain_pose", .fixed = 1 + 5 + 2},
                                        {.name = "base_rotation", .words = 4 + 2},
                                        {.name = "setup", .words = 8},
                                        {.part = kTargetSteps},
                                        {.name = "direction", .words = 90},
                                        {.name = "aim", .words = kAimAnglesWords},
                                        {.part = kSteerSteps},
                                        {.name = "eval", .words = 4 + 2},
                                        {.part = kEaseSteps}};
constexpr gx::layout kFirstHalf = gx::lay_out({.first = 0x800395CCu, .last = 0x80039D08u}, kFirstHalfSteps);
constexpr gx::laid<kFirstHalf> lay;
constexpr int kSecondHalfAt = gx::words(0x800395CCu, 0x80039D08u);
// The second half's steps in their order, and the words from the entry to
// each place, laid out from them:
// - the track rotation 6 + 1: the share, the four moves, the call's pair;
//   each axis of the placement 30 + 7; each row of the composition;
constexpr int kTrackShare = 1, kAxisWords = attached_poses::kPositionAxis + 7;
constexpr int kTrackSiteAt = kSecondHalfAt + kTrackShare + 4;
constexpr int kPlacementAt = kTrackSiteAt + 2;
constexpr int kComposeAt = kPlacementAt + 3 * kAxisWords;
constexpr int kAnglesAt = kComposeAt + 3 * kRowWords;
// - the angles 133 + 30: the shared conversion's charges with the share, in
//   proportion to each part: the entry 6 + 1, the pole 8 + 5, the y
//   angle's arguments 0 + 3, the upright test 6 + 1, the x angle's 12 + 5
//   and z's vectors 40 + 11, second length 10 + 3 and tail 3 + 1;
constexpr pose_maths::world_angle_charges kAngleCharges{.entry = 6 + 1,
                                                        .pole = 8 + 5,
                                                        .pole_tail = 0,
                                                        .y_args = 0 + 3,
                                                        .upright_test = 6 + 1,
                                                        .upright_second = 0,
                                                        .upright = 0,
                                                        .x_args = 12 + 5,
                                                        .z_vectors = 40 + 11,
                                                        .z_second = 10 + 3,
                                                        .z_args = 0,
                                                        .z_tail = 3 + 1,
                                                        .conv = kArctanConv,
                                                        .conv_high = 0};
constexpr int kPoleSiteAt = kAnglesAt + kAngleCharges.entry + kAngleCharges.pole + kArctanMoves;
constexpr int kYSiteAt = kPoleSiteAt + kArctanPair + kArctanConv + kAngleCharges.y_args + kArctanMoves;
constexpr int kXSiteAt =
    kYSiteAt + kArctanPair + kArctanConv + kAngleCharges.upright_test + kAngleCharges.x_args + kArctanMoves;
constexpr int kZSiteAt =
    kXSiteAt + kArctanPair + kArctanConv + kAngleCharges.z_vectors + kAngleCharges.z_second + kArctanMoves;
constexpr int kEndAt = kZSiteAt + kArctanPair + kArctanConv + kAngleCharges.z_tail;
// - the end: the kept registers' reloads 10, the branch to the end 2, the ra
//   reload 1, the return 2.
constexpr int kReloads = 10, kBranchToEnd = 2, kRaReload = 1, kReturn = 2;
constexpr u32 word_at(int w) { return 0x800395CCu + 4u * u32(w); }
static_assert(kEndAt + kReloads + kBranchToEnd + kRaReload + kReturn == 907, "the steps hold the range's 907 words");

constexpr aim_steps kAim{.k_tx = 0x802BFD20u,
                         .k_ty = 0x802BFD2Cu,
                         .k_damping = 0x802BFD38u,
                         .k_dead_zone = 0x802BFD3Cu,
                         .k_radius = 0x802BFD40u,
                         .k_gain = 0x802BFD44u,
                         .k_unit = 0x802BFD48u};

bool pose(u32 sp, s32 frame, u32 track, u32 slot, u32 base_pos, u32 base_ang, s16 target, s32 start, u32 out_pos,
          u32 out_ang) {
  const u32 m = sp + kBaseMatrix, r = sp + kTrackRotation, p = sp + kTrackPos;
  g::pc(lay.at("base_rotation"));
  lay.lead("base_rotation");
  if (!gx::call4(kFloatRotation, lay.site("base_rotation", 4), u32(g::rds16(base_ang)), u32(g::rds16(base_ang + 2)),
                 u32(g::rds16(base_ang + 4)), m))
    return false;
  g::pc(lay.at("setup"));
  const u32 e = state_entry(kAimStateA, slot);
  u16 tx = g::rd16(e + AIM_REST), ty = g::rd16(e + AIM_REST + 2);
  lay.run("setup");
  u32 tp;
  if (!target_position(target, &tp, lay)) {
    lay.skip("direction", "aim");  // no target: the aim stays at rest
  } else {
    g::pc(lay.at("direction"));
    if (!target_aim(tp, base_pos, m, pivot_entry(kAimPivotA, slot), kAim, lay, &tx, &ty)) return false;
  }
  g::pc(lay.at("damp"));
  steer(e, tx, ty, kAim, lay);
  lay.lead("eval");
  if (!gx::call4(kTrackEval, lay.site("eval", 4), u32(frame), track, p, out_ang)) return false;
  g::pc(lay.at("ease_test"));
  ease(e, out_ang, frame, start, g::rds16(track + TRACK_COUNT), kAim, lay);

  // Placement, composition with the base rotation, and back to angles.
  g::pc(word_at(kSecondHalfAt));
  g::charge(kTrackShare);
  if (!gx::call4(attached_poses::kAngleMatrix, word_at(kTrackSiteAt), u32(g::rds16(out_ang)),
                 u32(g::rds16(out_ang + 2)), u32(g::rds16(out_ang + 4)), r))
    return false;
  g::pc(word_at(kPlacementAt));
  const fs k = g::rdf(0x802BFD4Cu);
  for (u32 j = 0; j < 3; ++j) {
    g::wr32(out_pos + 4 * j, u32(attached_poses::carried(p, m, j, k, base_pos + 4 * j)));
    g::charge(kAxisWords - attached_poses::kPositionAxis);
  }
  g::pc(word_at(kComposeAt));
  compose(r, m);
  g::pc(word_at(kAnglesAt));
  return attached_poses::matrix_angles_charged(r, out_ang,
                                               {.k_vertical_y = 0x802BFD50u,
                                                .k_y = 0x802BFD5Cu,
                                                .k_x = 0x802BFD68u,
                                                .k_z = 0x802BFD74u,
                                                .at_vertical_y = word_at(kPoleSiteAt),
                                                .at_y = word_at(kYSiteAt),
                                                .at_x = word_at(kXSiteAt),
                                                .at_z = word_at(kZSiteAt),
                                                .lengths = pose_maths::kXRootGuardedLengthsTested},
                                               kAngleCharges, pose_maths::uniform_conversions(kAngleCharges));
}

}  // namespace

// Track pose on a base pose, with the aim of aim tables A steered at a target.
GUEST_ROUTINE(800395CC, 8003A3F4) {
  const s32 frame = g::rs(g::A0);
  const u32 track = g::r(g::A1), slot_arg = g::r(g::A2), base_pos = g::r(g::A3);
  const u32 base_ang = gx::arg(4);
  const s16 target = gx::arg_s16(5);
  const s32 start = s32(gx::arg(6));
  const u32 out_pos = gx::arg(7), out_ang = gx::arg(8);
  gx::frame fr(kFrame, int(kSlotRa));
  attached_poses::keep_regs(fr.sp(), kSlotS0, 8, kSlotF20, kSlotF22);
  const s32 count = g::rds16(track + TRACK_COUNT);
  lay.run("open");
  lay.run("args_and_tests");
  bool ok;
  if (start < 0 || start >= count - 1) {
    // No usable start frame: the aim-free pose does the whole job.
    lay.skip("base_rotation", "ease_body");  // the aimed pose: its first half
    gx::skips(kEndAt - kSecondHalfAt);       // and its second
    g::wr32(fr.sp() + 20, out_ang);
    lay.lead("plain_pose", 1);  // the store
    ok = gx::call5(kPoseOnParent, lay.site("plain_pose", 6), u32(frame), track, base_pos, base_ang, out_pos);
  } else {
    lay.skip("plain_pose");  // the aim-free pose
    ok = pose(fr.sp(), frame, track, slot_arg & 3u, base_pos, base_ang, target, start, out_pos, out_ang);
  }
  if (!ok) return;
  g::pc(word_at(kEndAt));
  attached_poses::restore_regs(fr.sp(), kSlotS0, 8, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(kBranchToEnd + kRaReload);
  g::ret();
}
