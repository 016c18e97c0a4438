// The per-frame handler of a jointed part that follows its root's animation:
// it evaluates its key-framed track at the root's frame and at the next one,
// poses itself in its parent's frame for both, draws its model and feeds the
// root's movement sound.
#include "guest/jointed_part_poses/jointed_part_poses.h"

using namespace jointed_part_poses;

namespace {
constexpr u32 kNextScale = 0x802C1BE0u;     // single: matrix factor of the next-frame pose
constexpr u32 kCurrentScale = 0x802C1BE4u;  // single: matrix factor of the current pose
}  // namespace

// a0 = the part record. The calls' returns fix the words between them: 72
// before the open's jal, 14 between its return and the first evaluation's jal,
// 270 from there to the second's, 272 from there to the draw's, one between
// the draw and the sound, the epilogue's nine after the sound.
GUEST_ROUTINE(800E6E7C, 800E7898) {
  // Words left out by an early return: all past the open's return but the
  // epilogue.
  constexpr int kBody = 16 + 272 + 274 + 3;
  gx::frame fr(128, 124);
  fr.keep(g::S0, 104);
  fr.keep(g::S1, 108);
  fr.keep(g::S2, 112);
  fr.keep(g::S3, 116);
  fr.keep(g::S4, 120);
  g::charge(7);  // the sp move and the six stores
  // The registers back, the frame released: the shared epilogue's seven
  // words before its return.
  auto leave = [&] {
    fr.restore(g::S0, 104);
    fr.restore(g::S1, 108);
    fr.restore(g::S2, 112);
    fr.restore(g::S3, 116);
    fr.restore(g::S4, 120);
    g::charge(7);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0);
  links l;
  g::pc(0x800E6E9Cu);
  const track_flow t = begin_track(part, l, fr.sp() + 16, 0x800E6F9Cu);
  if (t == TRACK_UNWIND) return;
  if (t == TRACK_DONE) {
    gx::skips(kBody);  // the evaluations, poses, draw and sound
    return leave();
  }
  const pose p = parent_pose(l);
  // Next frame, clamped to the track's last frame.
  s32 f = g::rds16(l.root + OBJ_TRACK_FRAME) + 1;
  const s32 n = g::rds16(part + PART_TRACK_STATE + 2);
  g::charge(5);
  if (!(f < n)) {
    f = n - 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the clamp
  }
  if (!gx::call4(prog::kTrackEval, 0x800E6FDCu, u32(f), part + PART_TRACK_STATE, part + PART_OFFSET,
                 part + PART_ANGLES))
    return;
  mirror(part, l.root);
  place(part, p, kNextScale, part + JOINTED_NEXT_POS);
  orient(part, p.matrix, part + JOINTED_NEXT_MATRIX);
  if (!gx::call4(prog::kTrackEval, 0x800E741Cu, u32(s32(g::rds16(l.root + OBJ_TRACK_FRAME))), part + PART_TRACK_STATE,
                 part + PART_OFFSET, part + PART_ANGLES))
    return;
  mirror(part, l.root);
  place(part, p, kCurrentScale, part + PART_POS);
  orient(part, p.matrix, part + PART_MATRIX);
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model < kDrawLimit) {
    gx::skips(3 + 2 + 3);  // the draw's moves and jal pair, the sound's move and jal pair
    return leave();
  }
  if (!gx::call3(prog::kModelPacket, 0x800E7864u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
  // Between the draw's return (0x800E786C) and the sound's jal one word: the
  // second argument's move sits in the delay slot.
  if (!gx::call2_in_slot(kMovementSound, 0x800E7870u, l.root + REC_BLOCK, part + PART_POS)) return;
  leave();
}
