// A player's view pose from a key-framed track placed on a base pose: from a
// start frame on the track's angles are eased toward an aim (aim tables A)
// steered at a target object; the position is placed by the base, the
// rotation composed with the base's and written back as three angles.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;

namespace {

constexpr u32 kFrame = 216, kSlotS0 = 172, kSlotRa = 204, kSlotF20 = 208, kSlotF22 = 212;
constexpr u32 kBaseMatrix = 24, kTrackRotation = 48, kTrackPos = 72;  // frame locals

// The steps' estimates, each with its share of the range's words that no
// step names, in proportion to the step's own words within its half (the
// second half starts at 0x80039D0C, 464 words in): 158 of the first half's
// over the aimed steps, the base rotation 6 + 3, the set-up 8 + 5, the
// target's tests 4 + 2, 8 + 5 and 4 + 2, the target's direction 90 + 52, the
// aim's sum 12 + 21 (its arctangents as they stand), the steering's damping
// 30 + 17, pull 24 + 14 and move 10 + 6, the evaluation 6 + 3 and the
// easing's test 3 + 2 and body 45 + 26; 79 of the second half's, the track
// rotation 6 + 1, each axis of the placement 30 + 7, each row of the
// composition 40 + 9 and the angles 133 + 30 (below).
constexpr aim_shares kShares{.index_test = 2,
                             .record_test = 5,
                             .kind_test = 2,
                             .sum = 21,
                             .damp = 17,
                             .pull = 14,
                             .move = 6,
                             .ease_test = 2,
                             .ease_body = 26};
constexpr int kBaseShare = 3, kSetUpWords = 8 + 5, kDirectionWords = 90 + 52, kEvalShare = 3;
constexpr int kTrackShare = 1, kAxisWords = attached_poses::kPositionAxis + 7, kRowWords = 40 + 9;
// The copy's angle conversion: the shared copy's charges with the angles'
// share, in proportion to each part: the entry 6 + 1, the pole 8 + 5, the
// y angle's arguments 0 + 3, the upright test 6 + 1, the x angle's 12 + 5
// and z's vectors 40 + 11, second length 10 + 3 and tail 3 + 1.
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
                                                        .conv = 8,
                                                        .conv_high = 0};
// An arctangent's moves and jal pair, and its conversion.
constexpr int kArctan = 2 + 2, kConv = 8;

// The words from the entry to each place, laid out from the estimates: the
// sp move and ra store, the kept registers, the arguments and the tests 24,
// the aim-free pose's store, moves and call 8, then the aimed pose.
constexpr int kPlainSiteAt = 24 + 1 + 1 + 4, kPoseAt = 24 + 8;
constexpr int kBaseSiteAt = kPoseAt + kBaseShare + 4;
constexpr int kSetUpAt = kBaseSiteAt + 2;
constexpr int kTestWords = kTargetTestWords + kShares.index_test + kShares.record_test + kShares.kind_test;
constexpr int kAimAt = kSetUpAt + kSetUpWords + kTestWords;
constexpr int kTxSiteAt = kAimAt + kDirectionWords + 12 + kShares.sum + 2;
constexpr int kTySiteAt = kTxSiteAt + 2 + kConv + 2;
// The target's direction in the base's frame, then its angles.
constexpr int kTargetAimWords = kDirectionWords + kAimAnglesWords + kShares.sum;
constexpr int kSteerAt = kAimAt + kTargetAimWords;
constexpr int kEvalSiteAt = kSteerAt + kSteerWords + kShares.damp + kShares.pull + kShares.move + kEvalShare + 4;
constexpr int kEaseAt = kEvalSiteAt + 2;
constexpr int kSecondHalfAt = kEaseAt + kEaseWords + kShares.ease_test + kShares.ease_body;
constexpr int kTrackSiteAt = kSecondHalfAt + kTrackShare + 4;
constexpr int kPlacementAt = kTrackSiteAt + 2;
constexpr int kComposeAt = kPlacementAt + 3 * kAxisWords;
constexpr int kAnglesAt = kComposeAt + 3 * kRowWords;
constexpr int kPoleSiteAt = kAnglesAt + kAngleCharges.entry + kAngleCharges.pole + 2;
constexpr int kYSiteAt = kPoleSiteAt + 2 + kConv + kAngleCharges.y_args + 2;
constexpr int kXSiteAt = kYSiteAt + 2 + kConv + kAngleCharges.upright_test + kAngleCharges.x_args + 2;
constexpr int kZSiteAt = kXSiteAt + 2 + kConv + kAngleCharges.z_vectors + kAngleCharges.z_second + 2;
constexpr int kEndAt = kZSiteAt + 2 + kConv + kAngleCharges.z_tail;  // the kept registers' reloads, the end
constexpr int kPoseWords = kEndAt - kPoseAt;
constexpr u32 word_at(int w) { return 0x800395CCu + 4u * u32(w); }
static_assert(word_at(kSecondHalfAt) == 0x80039D0Cu, "the first half holds the words up to the second");
static_assert(kEndAt + 10 + 2 + 1 + 2 == 907, "the steps hold the range's 907 words");

constexpr aim_steps kAim{0x802BFD20u, 0x802BFD2Cu, word_at(kTxSiteAt), word_at(kTySiteAt), 0x802BFD38u,
                         0x802BFD3Cu, 0x802BFD40u, 0x802BFD44u,        0x802BFD48u,        kShares};

s32 el(u32 m, u32 i) { return g::rds16(m + 2 * i); }

// The target's direction seen from the slot's pivot in the base's frame.
bool target_aim(u32 tp, u32 base_pos, u32 m, u32 pivot, u16* tx, u16* ty) {
  g::pc(word_at(kAimAt));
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
  g::charge(kDirectionWords);
  return aim_angles(v[0], v[1], v[2], kAim, tx, ty);
}

// R := R x M in Q14, a row at a time from the row's old values.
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

bool pose(u32 sp, s32 frame, u32 track, u32 slot, u32 base_pos, u32 base_ang, s16 target, s32 start, u32 out_pos,
          u32 out_ang) {
  const u32 m = sp + kBaseMatrix, r = sp + kTrackRotation, p = sp + kTrackPos;
  g::pc(word_at(kPoseAt));
  g::charge(kBaseShare);
  if (!gx::call4(kFloatRotation, word_at(kBaseSiteAt), u32(g::rds16(base_ang)), u32(g::rds16(base_ang + 2)),
                 u32(g::rds16(base_ang + 4)), m))
    return false;
  g::pc(word_at(kSetUpAt));
  const u32 e = state_entry(kAimStateA, slot);
  u16 tx = g::rd16(e + AIM_REST), ty = g::rd16(e + AIM_REST + 2);
  g::charge(kSetUpWords);
  u32 tp;
  if (!target_position(target, &tp, kShares)) {
    gx::skips(kTargetAimWords);  // no target: the aim stays at rest
  } else if (!target_aim(tp, base_pos, m, pivot_entry(kAimPivotA, slot), &tx, &ty)) {
    return false;
  }
  g::pc(word_at(kSteerAt));
  steer(e, tx, ty, kAim);
  g::charge(kEvalShare);
  if (!gx::call4(kTrackEval, word_at(kEvalSiteAt), u32(frame), track, p, out_ang)) return false;
  g::pc(word_at(kEaseAt));
  ease(e, out_ang, frame, start, g::rds16(track + TRACK_COUNT), kAim);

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
//
// The split of the 907 words between the steps is an estimate: the frame's
// sp move and ra store 2, the stack arguments and the start frame's tests
// 12, the kept registers 10 in and 10 out, the ra reload 1, the branch to
// the end 2, the return 2; the aim-free pose's store, moves and call 8; the
// aimed pose's base rotation 6, set-up 8, the target's tests 16 and aim 126,
// the steering 64, the evaluation 6, the easing 48, the track rotation 6,
// the placement 90, the composition 120 and the angles 133, each with its
// share of the words no step names (see above).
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
  g::charge(2 + 12);  // the sp move and ra store, the arguments and the tests
  bool ok;
  if (start < 0 || start >= count - 1) {
    // No usable start frame: the aim-free pose does the whole job.
    gx::skips(kPoseWords);  // the aimed pose
    g::wr32(fr.sp() + 20, out_ang);
    g::charge(1);
    ok = gx::call5(kPoseOnParent, word_at(kPlainSiteAt), u32(frame), track, base_pos, base_ang, out_pos);
  } else {
    gx::skips(8);  // the aim-free pose
    ok = pose(fr.sp(), frame, track, slot_arg & 3u, base_pos, base_ang, target, start, out_pos, out_ang);
  }
  if (!ok) return;
  g::pc(word_at(kEndAt));
  attached_poses::restore_regs(fr.sp(), kSlotS0, 8, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2 + 1);  // the branch to the end, the ra reload
  g::ret();
}
