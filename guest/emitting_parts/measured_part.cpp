// The part routine that measures how far the part moved since the last
// measure on its owner and feeds the particle emitter three times that
// distance, with no z angle and no sound.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

// The member's own steps after the placement, each its words: the draw's
// test 3, the pause test 3, the emitter angles, the strength 5 (the draw's,
// the measure's and the emitter's moves and jal pairs are fixed). With the
// pose's stretches they fall 104 words short of the routine's 644, shared
// out over them all.
constexpr int kLeftover = 104;

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E0144, 800E0B50) {
  static const int own[] = {3, 3, matrix_angles_words(true), 5};
  static const member_shares sh = share_out(own, 4, kLeftover);
  static const layout L = member_layout(0x800E0144u, 0x800E0B50u, kMeasuredConsts, sh.pose);
  const int draw_test = own[0] + sh.own[0], pause_test = own[1] + sh.own[1], angles_words = own[2] + sh.own[2],
            strength_words = own[3] + sh.own[3];
  const int emitting_words = angles_words + 4 + strength_words + 6;
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, draw_test + 5 + pause_test + emitting_words);
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part, owner = rec.root;
    g::pc(L.draw);
    g::charge(draw_test);
    if (!gx::call3(kModelPacket, L.draw + 4u * u32(draw_test + 3), u32(s32(g::rds16(part + PART_MODEL))),
                   part + PART_POS, part + PART_MATRIX))
      return;
    const u32 pause_at = L.draw + 4u * u32(draw_test + 5);
    g::pc(pause_at);
    g::charge(pause_test);
    if (g::rds16(kPause) != 0) {
      gx::skips(emitting_words);  // paused: no angles, measure or emitter
    } else {
      const u32 angles = fr.sp() + SLOT_ANGLES, angles_at = pause_at + 4u * u32(pause_test);
      if (!matrix_angles(part + PART_MATRIX, kMeasuredConsts, true, angles, angles_at, sh.own[2])) return;
      const u32 measure_at = angles_at + 4u * u32(angles_words);
      g::pc(measure_at);
      if (!gx::call2(kMovementMeasure, measure_at + 8u, owner + REC_BLOCK, part + PART_POS)) return;
      g::pc(measure_at + 16u);
      const u32 strength = g::rd32(owner + OBJ_MOVED) * 3u;
      g::charge(strength_words);
      if (!gx::call4(kDustParticles, measure_at + 16u + 4u * u32(strength_words + 4), part + PART_POS, angles,
                     u32(s32(g::rds16(owner + REC_ID))), strength))
        return;
    }
  }
  leave(L, fr);
}
