// A player's view pose straight from a key-framed track, its angles eased
// from a start frame on toward an aim (aim tables B) steered at a target
// object in world coordinates; and the set-up of a slot of those tables
// from the track's last frame before the track plays.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;

namespace {

constexpr aim_steps kAim{0x802BFD80u, 0x802BFD8Cu, 0x8003A650u, 0x8003A6D0u, 0x802BFD98u,
                         0x802BFD9Cu, 0x802BFDA0u, 0x802BFDA4u, 0x802BFDA8u};

// The words the steps leave short of the range (an estimate, see the routine).
constexpr int kShort = 122;
// The aim at a found target: the direction 12, then its angles.
constexpr int kAimWords = 12 + kAimAnglesWords;
constexpr int kPoseWords = 10 + kShort + kTargetTestWords + kAimWords + kSteerWords + 6 + kEaseWords;

bool pose(s32 frame, u32 track, u32 slot, s16 target, s32 start, u32 out_pos, u32 out_ang) {
  g::pc(0x8003A4F0u);
  const u32 e = state_entry(kAimStateB, slot);
  const u32 pivot = pivot_entry(kAimPivotB, slot);
  u16 tx = g::rd16(e + AIM_REST), ty = g::rd16(e + AIM_REST + 2);
  g::charge(10 + kShort);
  u32 tp;
  if (!target_position(target, &tp)) {
    gx::skips(kAimWords);  // no target: the aim stays at rest
  } else {
    g::pc(0x8003A580u);
    s32 d[3];
    for (u32 i = 0; i < 3; ++i) d[i] = s32(g::rd32(tp + 4 * i) - g::rd32(pivot + 4 * i));
    g::charge(12);
    if (!aim_angles(d[0], d[1], d[2], kAim, &tx, &ty)) return false;
  }
  g::pc(0x8003A6E0u);
  steer(e, tx, ty, kAim);
  if (!gx::call4(kTrackEval, 0x8003A8A0u, u32(frame), track, out_pos, out_ang)) return false;
  g::pc(0x8003A8A8u);
  ease(e, out_ang, frame, start, g::rds16(track + TRACK_COUNT), kAim);
  return true;
}

}  // namespace

// Slot a1 & 3 of aim tables B from the track's last frame: pivot and rest
// angles from the track, the aim at rest, no turn rate. Returns the slot.
GUEST_ROUTINE(8003A3F8, 8003A490) {
  const u32 track = g::r(g::A0);
  const u32 slot = g::r(g::A1) & 3u;
  // The 32-byte frame keeps ra, s0 and s1: four words in, three reloads out.
  gx::frame fr(32, 24, gx::charged);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  g::pc(0x8003A408u);  // after the frame's four words (an estimate, as the rest)
  const u32 e = state_entry(kAimStateB, slot);
  const s32 last = s32(g::rds16(track + TRACK_COUNT)) - 1;
  g::charge(10);
  if (!gx::call4(kTrackEval, 0x8003A440u, u32(last), track, pivot_entry(kAimPivotB, slot), e)) return;
  g::pc(0x8003A448u);
  for (u32 i = 0; i < 3; ++i) g::wr16(e + AIM_AIM + 2 * i, g::rd16(e + AIM_REST + 2 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(e + AIM_RATE + 2 * i, 0);
  g::r(g::V0, slot);
  // With the two words of its range left beside the frame, the copies and
  // the call; the range runs straight, their place here is an estimate.
  g::charge(12 + 2);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

// Track pose without a base, with the aim of aim tables B steered at a target.
//
// The split of the 343 words between the steps is an estimate: the frame's
// stores, the stack arguments and the start frame's tests 12; the plain
// evaluation's moves and call 6; the aimed pose's set-up 10, the target's
// tests 16, the aim 48, the steering 64, the evaluation 6 and the easing 48;
// the reloads of ra and s0-s5 7 and the branch to them 2, the return 2. The
// 122 words these leave short of the range are charged with the aimed
// pose's set-up.
GUEST_ROUTINE(8003A494, 8003A9EC) {
  const s32 frame = g::rs(g::A0);
  const u32 track = g::r(g::A1), slot_arg = g::r(g::A2);
  const s16 target = s16(g::r(g::A3));
  const s32 start = s32(gx::arg(4));
  const u32 out_pos = gx::arg(5), out_ang = gx::arg(6);
  gx::frame fr(112, 104);
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, 80u + 4u * u32(i));
  g::pc(0x8003A4C0u);
  const s32 count = g::rds16(track + TRACK_COUNT);
  g::charge(12);
  bool ok;
  if (start < 0 || start >= count - 1) {
    gx::skips(kPoseWords);  // the aimed pose
    ok = gx::call4(kTrackEval, 0x8003A4D8u, u32(frame), track, out_pos, out_ang);
  } else {
    gx::skips(6);  // the plain evaluation
    ok = pose(frame, track, slot_arg & 3u, target, start, out_pos, out_ang);
  }
  if (!ok) return;
  g::pc(0x8003A9C8u);
  for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, 80u + 4u * u32(i));
  fr.pop();
  g::charge(2 + 7);  // the branch to the end, the reloads of ra and s0-s5
  g::ret();
}
