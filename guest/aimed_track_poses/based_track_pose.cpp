// A player's view pose from a key-framed track placed on a base pose: from a
// start frame on the track's angles are eased toward an aim (aim tables A)
// steered at a target object; the position is placed by the base, the
// rotation composed with the base's and written back as three angles.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;

namespace {

constexpr u32 kFrame = 216, kSlotS0 = 172, kSlotRa = 204, kSlotF20 = 208, kSlotF22 = 212;
constexpr u32 kBaseMatrix = 24, kTrackRotation = 48, kTrackPos = 72;  // frame locals

constexpr aim_steps kAim{0x802BFD20u, 0x802BFD2Cu, 0x800398A0u, 0x80039920u, 0x802BFD38u,
                         0x802BFD3Cu, 0x802BFD40u, 0x802BFD44u, 0x802BFD48u};

s32 el(u32 m, u32 i) { return g::rds16(m + 2 * i); }

// The target's direction seen from the slot's pivot in the base's frame.
bool target_aim(u32 tp, u32 base_pos, u32 m, u32 pivot, u16* tx, u16* ty) {
  g::pc(0x80039700u);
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
  g::charge(90);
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
    g::charge(40 + 3 * 9);
  }
}

// The words the steps leave short of the range (an estimate, see the routine).
constexpr int kShort = 237;
// The target's direction in the base's frame 90, then its angles.
constexpr int kTargetAimWords = 90 + kAimAnglesWords;
// The world angles' steps as their charges give them: the entry 6, the pole
// 20, the y angle, the upright test, x and z 107.
constexpr int kAnglesWords = 6 + 20 + 107;
constexpr int kPoseWords = 6 + 8 + kShort + kTargetTestWords + kTargetAimWords + kSteerWords + 6 + kEaseWords + 6 +
                           3 * 30 + 3 * 40 + kAnglesWords;

bool pose(u32 sp, s32 frame, u32 track, u32 slot, u32 base_pos, u32 base_ang, s16 target, s32 start, u32 out_pos,
          u32 out_ang) {
  const u32 m = sp + kBaseMatrix, r = sp + kTrackRotation, p = sp + kTrackPos;
  g::pc(0x80039660u);
  if (!gx::call4(kFloatRotation, 0x80039680u, u32(g::rds16(base_ang)), u32(g::rds16(base_ang + 2)),
                 u32(g::rds16(base_ang + 4)), m))
    return false;
  g::pc(0x80039688u);
  const u32 e = state_entry(kAimStateA, slot);
  u16 tx = g::rd16(e + AIM_REST), ty = g::rd16(e + AIM_REST + 2);
  g::charge(8 + kShort);
  u32 tp;
  if (!target_position(target, &tp)) {
    gx::skips(kTargetAimWords);  // no target: the aim stays at rest
  } else if (!target_aim(tp, base_pos, m, pivot_entry(kAimPivotA, slot), &tx, &ty)) {
    return false;
  }
  g::pc(0x80039930u);
  steer(e, tx, ty, kAim);
  if (!gx::call4(kTrackEval, 0x80039B90u, u32(frame), track, p, out_ang)) return false;
  g::pc(0x80039B98u);
  ease(e, out_ang, frame, start, g::rds16(track + TRACK_COUNT), kAim);

  // Placement, composition with the base rotation, and back to angles.
  g::pc(0x80039D0Cu);
  if (!gx::call4(attached_poses::kAngleMatrix, 0x80039D1Cu, u32(g::rds16(out_ang)), u32(g::rds16(out_ang + 2)),
                 u32(g::rds16(out_ang + 4)), r))
    return false;
  g::pc(0x80039D24u);
  const fs k = g::rdf(0x802BFD4Cu);
  for (u32 j = 0; j < 3; ++j) g::wr32(out_pos + 4 * j, u32(attached_poses::carried(p, m, j, k, base_pos + 4 * j)));
  g::pc(0x80039E80u);
  compose(r, m);
  return attached_poses::matrix_angles(r, out_ang,
                                       {.k_vertical_y = 0x802BFD50u,
                                        .k_y = 0x802BFD5Cu,
                                        .k_x = 0x802BFD68u,
                                        .k_z = 0x802BFD74u,
                                        .at_vertical_y = 0x8003A07Cu,
                                        .at_y = 0x8003A0FCu,
                                        .at_x = 0x8003A1ECu,
                                        .at_z = 0x8003A3A0u,
                                        .lengths = pose_maths::kXRootGuardedLengthsTested});
}

}  // namespace

// Track pose on a base pose, with the aim of aim tables A steered at a target.
//
// The split of the 907 words between the steps is an estimate: the frame's
// sp move and ra store 2, the stack arguments and the start frame's tests
// 12, the kept registers 10 in and 10 out, the ra reload 1, the branch to
// the end 2, the return 2; the aim-free pose's moves and call 8; the aimed
// pose's base rotation 6, set-up 8, the target's tests 16 and aim 126, the
// steering 64, the evaluation 6, the easing 48, the track rotation 6, the
// placement 90, the composition 120 and the angles 133. The 237 words these
// leave short of the range are charged with the aimed pose's set-up.
GUEST_ROUTINE(800395CC, 8003A3F4) {
  const s32 frame = g::rs(g::A0);
  const u32 track = g::r(g::A1), slot_arg = g::r(g::A2), base_pos = g::r(g::A3);
  const u32 base_ang = gx::arg(4);
  const s16 target = gx::arg_s16(5);
  const s32 start = s32(gx::arg(6));
  const u32 out_pos = gx::arg(7), out_ang = gx::arg(8);
  gx::frame fr(kFrame, int(kSlotRa));
  attached_poses::keep_regs(fr.sp(), kSlotS0, 8, kSlotF20, kSlotF22);
  g::pc(0x80039600u);
  const s32 count = g::rds16(track + TRACK_COUNT);
  g::charge(2 + 12);  // the sp move and ra store, the arguments and the tests
  bool ok;
  if (start < 0 || start >= count - 1) {
    // No usable start frame: the aim-free pose does the whole job.
    gx::skips(kPoseWords);  // the aimed pose
    g::wr32(fr.sp() + 20, out_ang);
    g::charge(1);
    ok = gx::call5(kPoseOnParent, 0x8003963Cu, u32(frame), track, base_pos, base_ang, out_pos);
  } else {
    gx::skips(8);  // the aim-free pose
    ok = pose(fr.sp(), frame, track, slot_arg & 3u, base_pos, base_ang, target, start, out_pos, out_ang);
  }
  if (!ok) return;
  g::pc(0x8003A3C0u);
  attached_poses::restore_regs(fr.sp(), kSlotS0, 8, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2 + 1);  // the branch to the end, the ra reload
  g::ret();
}
