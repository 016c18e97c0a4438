// A track's pose placed on a parent pose: the track's offset rotated by the
// parent's orientation plus the parent's position, and the track's rotation
// followed by the parent's, turned back into three angles.
#include "guest/parent_track_poses/parent_track_poses.h"

using namespace parent_track_poses;

// (frame, track state, &parent position, &parent angles), stack: &out position, &out angles.
// The code gives the angles' copy and the close after it; before the copy
// the frame and the evaluation's set-up (24, with the copy's output pointers)
// is an estimate, and the calls' sites fall where it and the calls' moves
// leave them, the placing and the product running up to the copy.
GUEST_ROUTINE(80036DA8, 800374D4) {
  constexpr int kSetUp = 24;
  constexpr u32 kEvalSite = 0x80036DA8u + 4u * (kSetUp + 4);
  constexpr u32 kParentRotationSite = kEvalSite + 8u + 4u * 6;
  constexpr u32 kRotationSite = kParentRotationSite + 8u + 4u * 6;
  static_assert(kRotationSite + 8u + 4u * (kPlacePositionWords + kQ14TimesWords) == kParentCopy.first);
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1), parent_pos = g::r(g::A2), parent_ang = g::r(g::A3);
  const u32 out_pos = gx::arg(4), out_ang = gx::arg(5);
  const gx::frame fr(120, 112);
  const u32 sp = fr.sp();
  const u32 d = sp + 16, a = sp + 32, b = sp + 56;
  g::charge(kSetUp);
  if (!track_eval(f, track, d, out_ang, kEvalSite)) return;
  // The parent's matrix, then the track's own rotation from the angles just written.
  if (!rotation(kFloatRotation, parent_ang, a, kParentRotationSite)) return;
  if (!rotation(kAngleMatrix, out_ang, b, kRotationSite)) return;
  place_position(a, kParentScale, d, parent_pos, out_pos);
  q14_times_in_place(b, a);
  if (!guest_matrix_to_angles(b, out_ang, kParentAngles, kParentCopy)) return;
  g::pc(0x800374A8u);
  g::charge(gx::words(0x800374A8u, 0x800374CCu));  // the close, up to the return's pair
  fr.pop();
  g::ret();
}
