// The part routine that measures how far the part moved since the last
// measure on its owner and feeds the particle emitter three times that
// distance, with no z angle and no sound.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

// The member's own steps after the placement, each its words: the draw's
// test, the draw's moves and jal pair, the pause test, the emitter angles
// without z, the measure's moves and jal pair, the strength, the
// emitter's moves and jal pair (the calls' words take no share).
constexpr gx::step kMeasuredSteps[] = {{.part = kPoseSteps},
                                       {.name = "draw_test", .words = 3},
                                       {.name = "draw_call", .fixed = 3 + 2},
                                       {.name = "pause_test", .words = 3},
                                       {.name = "angles", .words = matrix_angles_words(true)},
                                       {.name = "measure_call", .fixed = 2 + 2},
                                       {.name = "strength", .words = 5},
                                       {.name = "dust_call", .fixed = 4 + 2},
                                       {.part = kEpiloguePart}};
constexpr gx::layout kMeasured = gx::lay_out({.first = 0x800E0144u, .last = 0x800E0B50u}, kMeasuredSteps);
constexpr gx::laid<kMeasured> lay;
constexpr layout L = member_layout<kMeasured>(kMeasuredConsts);

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E0144, 800E0B50) {
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, lay.steps("draw_test", "dust_call"));
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part, owner = rec.root;
    g::pc(lay.at("draw_test"));
    lay.run("draw_test");
    if (!gx::call3(kModelPacket, lay.site("draw_call", 3), u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS,
                   part + PART_MATRIX))
      return;
    g::pc(lay.at("pause_test"));
    lay.run("pause_test");
    if (g::rds16(kPause) != 0) {
      lay.skip("angles", "dust_call");  // paused: no angles, measure or emitter
    } else {
      const u32 angles = fr.sp() + SLOT_ANGLES;
      if (!matrix_angles(part + PART_MATRIX, kMeasuredConsts, true, angles, lay.at("angles"), lay.share("angles")))
        return;
      g::pc(lay.at("measure_call"));
      if (!gx::call2(kMovementMeasure, lay.site("measure_call", 2), owner + REC_BLOCK, part + PART_POS)) return;
      g::pc(lay.at("strength"));
      const u32 strength = g::rd32(owner + OBJ_MOVED) * 3u;
      lay.run("strength");
      if (!gx::call4(kDustParticles, lay.site("dust_call", 4), part + PART_POS, angles,
                     u32(s32(g::rds16(owner + REC_ID))), strength))
        return;
    }
  }
  leave(L, fr);
}
