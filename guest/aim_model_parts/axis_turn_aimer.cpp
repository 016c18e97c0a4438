// An aiming part that turns about its reference part's axis: it plays its
// track below its parent, aims at a player or an object its root names,
// and, while its aim weight is above 0, takes its reference part's matrix
// turned about that matrix's row 1 by the weighted angle of the aim
// direction in the plane of rows 2 and 0; then it is drawn.
#include "guest/aim_model_parts/aim_model_parts.h"
#include "guest/attached_poses/attached_poses.h"
#include "guest/object_pool/part_flags.h"

using namespace aim_model_parts;

namespace {

constexpr u32 kFrame = 160, kSlotLength = 24, kSlotVec = 32, kSlotAxis = 64;
constexpr u32 kSlotS0 = 128, kSlotRa = 144, kSlotF20 = 152, kSlotF22 = 156;
constexpr u32 kScale = 0x802C181Cu;    // single: scale of the parent matrix's elements
constexpr u32 kAimK = 0x802C1820u;     // the aim state's constants
constexpr u32 kAngleK = 0x802C1844u;   // (multiplier, divisor, threshold) of the turn angle
constexpr u32 kAxisK = 0x802C1850u;    // numerator of the axis normalisation
constexpr u32 kTurnOne = 0x802C1854u;  // minuend of the (one - cos) term
constexpr s32 kReferenceTrack = 2;
// Words: the whole range, the entry (frame, saves, s0), the exit (reloads,
// return), and from the aim state to the exit (0x800DAECC-0x800DB974).
constexpr int kRange = 1051, kEntry = 9, kExit = 10, kRest = 683;

// The draw matrix: the reference part's turned, or the animated one. False
// while an unwind passes.
bool draw_matrix(u32 part, u32 sp) {
  g::pc(0x800DB33Cu);
  const s32 ref = reference_part(part, kReferenceTrack);
  g::pc(0x800DB44Cu);
  const fs w = g::rdf(part + PART_AIM_WEIGHT);
  g::charge(5);
  if (g::eq(w, fzero()) || ref < 0) {
    g::pc(0x800DB8CCu);
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
    g::charge(20);
    return true;
  }
  g::pc(0x800DB470u);
  const u32 s = rec(ref) + PART_MATRIX;
  g::r(g::S2, s);
  g::r(g::S1, part + PART_MATRIX);
  g::f(20, w);
  if (!gx::call3(linked_part_aim::kPlaneAngle, 0x800DB4A0u, part + PART_AIM_DIR, s + 12, s)) return false;
  const fs phi = g::f(0);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kSlotAxis + 4 * i, u32(g::rds16(s + 6 + 2 * i)));
  const fs turn = phi * g::rdf(part + PART_AIM_WEIGHT);
  const s32 theta = s16(attached_poses::angle_of(turn, kAngleK));
  g::pc(0x800DB50Cu);
  const s32 axis[3] = {g::rds32(sp + kSlotAxis), g::rds32(sp + kSlotAxis + 4), g::rds32(sp + kSlotAxis + 8)};
  s16 m[9];
  axis_matrix(m, axis, theta, kAxisK, kTurnOne);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, u16(m[i]));
  g::pc(0x800DB700u);
  turn_by(part, s);
  return true;
}

bool body(u32 part, u32 sp) {
  g::pc(0x800DA958u);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    gx::skips(kRange - kEntry - kExit);  // hangs on nothing: left alone, every step between the frame's ends
    return true;
  }
  g::r(g::S3, root);
  g::r(g::S1, parent);
  g::charge(20);
  g::pc(0x800DA9A8u);
  switch (animated_pose(part, root, parent, {0x800DAA58u, 0x800DAA80u, kScale, sp + kSlotLength, kRest})) {
    case FRAME_UNWIND:
      return false;
    case FRAME_DONE:
      return true;
    case FRAME_POSED:
      break;
  }
  g::pc(0x800DAECCu);
  if (!aim_state(part, root, kAimK, 0x800DB068u, sp + kSlotVec)) return false;
  if (!draw_matrix(part, sp)) return false;
  g::pc(0x800DB914u);
  return draw(part, root, {0x800DB928u, 0x800DB958u, 0x800DB970u});
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800DA934, 800DB99C) {
  gx::frame fr(kFrame, int(kSlotRa));
  attached_poses::keep_regs(fr.sp(), kSlotS0, 4, kSlotF20, kSlotF22);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(3);  // the sp move, the ra store and s0 := a0
  if (!body(part, fr.sp())) return;
  g::pc(0x800DB978u);
  attached_poses::restore_regs(fr.sp(), kSlotS0, 4, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2);
  g::ret();
}
