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

// The aim state's words (0x800DAECC-0x800DB338). By the steps' addresses:
// the first call 30, the aiming switch 6, the player target 66, the object
// target 30 (the lookup's argument and jal pair in), the target change 29,
// the blend 41, the aim vector 60, the weight 22. The split of each step
// among its decisions is an estimate: the switch 4 + 2; the players' way as
// the other aiming part's (whose addresses give it); the object's answer 4,
// record 11, its none 2, the point and key 10 (the jump to the change in);
// the change's key tests 5, weight test 5, start from the target 10 or the
// aim point 8, the key's store 1, where the aiming-off and none keys go
// too; the blend's advance 8 and limit store 1 before the point's 32; the
// vector 42 to its length's test and the direction 18; the weight's tests
// 2 + 3, the rise 6 and the fall 9, each with its clamp's store 1.
constexpr aim_words kAimWords = aim_estimates({.object_done = 10, .key_store = 1, .off_store = 0});
static_assert(aim_state_words(kAimWords) == (0x800DB33Cu - 0x800DAECCu) / 4);

// The reference search's words: the start 37 (0x800DB33C-0x800DB3CC), the
// walk's pass 31 (0x800DB3D0-0x800DB448). Their split is an estimate: the
// root's record and kind 14, an object's next index 4, the test for a part
// 3 and its owner's next index 12, another kind's answer 4; the pass's
// index test 2, record and stop bit 8, kind 4, part test 2, wrong kind's
// answer 3, track number 6, next index and branch back 6.
const search_words kSearchWords = search_estimates({.start = 14, .part = 12, .track = 6});

// Words of the aimed matrix's steps, by their addresses: the aim decision 9
// (0x800DB44C), the angle 39 (0x800DB470), the axis rotation 125
// (0x800DB50C), the aimed product 115 (0x800DB700, its jump past the copy
// in), the unaimed copy 18 (0x800DB8CC). Estimates inside them: the
// decision's weight test 5 and the reference's test 4; the angle's
// registers 9 and the call's two moves before its jal pair (the third in
// its delay slot), row 1 to the frame 6 and the weighting product 1, the
// conversion 8 with its split side 6 or plain side 3, the angle's sign 2;
// the rotation's length 16, identity 11, rotation 98; the product's rows
// 37 each and 4 more.
constexpr int kWeightTest = 5, kRefTest = 4, kAngle = 39, kAxis = 125, kProduct = 115, kCopy = 18;
constexpr int kAngleRegs = 9, kPlaneMoves = 2, kRowToFrame = 6, kWeighting = 1, kSign = 2;
constexpr pose_maths::conversion_cost kTurnConversion{.charge = 8, .split_charge = 6, .plain_charge = 3};
constexpr linked_part_aim::axis_words kAxisWords{.length = 16, .identity = 11, .rotation = 98};
constexpr turn_words kTurnWords{.row = 37, .rest = 4};
static_assert(kAngleRegs + kPlaneMoves + 2 + kRowToFrame + kWeighting + 8 + 6 + 3 + kSign == kAngle);
static_assert(16 + 11 + 98 == kAxis && 3 * 37 + 4 == kProduct);

// The draw matrix: the reference part's turned, or the animated one. False
// while an unwind passes.
bool draw_matrix(u32 part, u32 sp) {
  g::pc(0x800DB33Cu);
  const s32 ref = reference_part(part, kReferenceTrack, kSearchWords);
  g::pc(0x800DB44Cu);
  const fs w = g::rdf(part + PART_AIM_WEIGHT);
  g::charge(kWeightTest);
  const bool weighted = !g::eq(w, fzero());
  if (weighted) g::charge(kRefTest);
  if (!weighted || ref < 0) {
    if (!weighted) gx::skips(kRefTest);    // the reference's test
    gx::skips(kAngle + kAxis + kProduct);  // the aimed matrix
    g::pc(0x800DB8CCu);
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
    g::charge(kCopy);
    return true;
  }
  g::pc(0x800DB470u);
  const u32 s = rec(ref) + PART_MATRIX;
  g::r(g::S2, s);
  g::r(g::S1, part + PART_MATRIX);
  g::f(20, w);
  g::charge(kAngleRegs);
  g::r(g::A0, part + PART_AIM_DIR);
  g::r(g::A1, s + 12);
  g::r(g::A2, s);
  g::charge(kPlaneMoves);
  if (!g::call(linked_part_aim::kPlaneAngle, 0x800DB4A0u)) return false;
  const fs phi = g::f(0);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kSlotAxis + 4 * i, u32(g::rds16(s + 6 + 2 * i)));
  const fs turn = phi * g::rdf(part + PART_AIM_WEIGHT);
  g::charge(kRowToFrame + kWeighting);
  const s32 theta = s16(attached_poses::angle_of(turn, kAngleK, kTurnConversion));
  g::charge(kSign);
  g::pc(0x800DB50Cu);
  const s32 axis[3] = {g::rds32(sp + kSlotAxis), g::rds32(sp + kSlotAxis + 4), g::rds32(sp + kSlotAxis + 8)};
  s16 m[9];
  axis_matrix(m, axis, theta, kAxisK, kTurnOne, kAxisWords);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, u16(m[i]));
  g::pc(0x800DB700u);
  turn_by(part, s, kTurnWords);
  gx::skips(kCopy);  // the unaimed copy
  return true;
}

// The draw (0x800DB914-0x800DB974), its builders' calls at their given sites.
constexpr gx::layout kAxisDraw = gx::lay_out({.first = 0x800DB914u, .last = 0x800DB974u}, kDrawSteps);
static_assert(gx::laid<kAxisDraw>::at("alt_call") == 0x800DB928u &&
              gx::laid<kAxisDraw>::at("lit_call") == 0x800DB958u &&
              gx::laid<kAxisDraw>::at("plain_call") == 0x800DB970u);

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
  if (!aim_state(part, root, kAimK, 0x800DB068u, sp + kSlotVec, kAimWords)) return false;
  if (!draw_matrix(part, sp)) return false;
  g::pc(kAxisDraw.first);
  return draw(part, root, gx::laid<kAxisDraw>{});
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
