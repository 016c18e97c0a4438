// The part routine that measures how far the part moved since the last
// measure on its owner and feeds the particle emitter three times that
// distance, with no z angle and no sound.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

// The split between the steps is an estimate: the steps' charges fall 104
// words short of the routine's 644, charged at the pause test.
constexpr int kPauseTest = 3 + 104;
// After the pause test: the angles, the measure's call, the strength and the
// emitter's call.
int emitting_words() { return matrix_angles_words(true) + 4 + 5 + 6; }

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E0144, 800E0B50) {
  static const layout L = member_layout(0x800E0144u, 0x800E0B50u, kMeasuredConsts);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, 8 + kPauseTest + emitting_words());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part, owner = rec.root;
    g::pc(L.draw_call - 0xC);
    g::charge(3);
    if (!gx::call3(kModelPacket, L.draw_call, u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS,
                   part + PART_MATRIX))
      return;
    g::charge(kPauseTest);
    if (g::rds16(kPause) != 0) {
      gx::skips(emitting_words());  // paused: no angles, measure or emitter
    } else {
      const u32 angles = fr.sp() + SLOT_ANGLES;
      if (!matrix_angles(part + PART_MATRIX, kMeasuredConsts, true, angles, 0x800E0790u)) return;
      g::pc(0x800E0AE0u);
      if (!gx::call2(kMovementMeasure, 0x800E0AE0u, owner + REC_BLOCK, part + PART_POS)) return;
      const u32 strength = g::rd32(owner + OBJ_MOVED) * 3u;
      g::charge(5);
      if (!gx::call4(kDustParticles, 0x800E0B00u, part + PART_POS, angles, u32(s32(g::rds16(owner + REC_ID))),
                     strength))
        return;
    }
  }
  leave(L, fr);
}
