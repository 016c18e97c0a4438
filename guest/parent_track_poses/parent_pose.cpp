// A track's pose placed on a parent pose: the track's offset rotated by the
// parent's orientation plus the parent's position, and the track's rotation
// followed by the parent's, turned back into three angles.
#include "guest/parent_track_poses/parent_track_poses.h"

using namespace parent_track_poses;

// (frame, track state, &parent position, &parent angles), stack: &out position, &out angles.
// The split between the steps is an estimate: the frame and the evaluation's
// set-up 20, the calls, the placing and the product, the angles and the close
// 14 leave 12 words of the range's 460, charged with the frame.
GUEST_ROUTINE(80036DA8, 800374D4) {
  constexpr int kUnnamed = 12;
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), parent_pos = g::r(g::A2), parent_ang = g::r(g::A3);
  const u32 out_pos = gx::arg(4), out_ang = gx::arg(5);
  const gx::frame fr(120, 112);
  const u32 sp = fr.sp();
  const u32 d = sp + 16, a = sp + 32, b = sp + 56;
  g::charge(20 + kUnnamed);
  if (!track_eval(f, track, d, out_ang, 0x80036DF8u)) return;
  // The parent's matrix, then the track's own rotation from the angles just written.
  if (!rotation(kFloatRotation, parent_ang, a, 0x80036E10u)) return;
  if (!rotation(kAngleMatrix, out_ang, b, 0x80036E28u)) return;
  place_position(a, kParentScale, d, parent_pos, out_pos);
  q14_times_in_place(b, a);
  if (!guest_matrix_to_angles(b, out_ang, kParentAngles, 0x80037170u)) return;
  g::pc(0x800374A8u);
  g::charge(14);
  fr.pop();
  g::ret();
}
