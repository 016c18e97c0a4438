// The part routine whose model is drawn with the pose of its previous drawing
// run, one run behind the computed pose; its movement sound picks its code by
// the players, and the emitter gate ends the run.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

// The drawn pose taken from the computed one: the copy step `s` of the
// member's layout, 24 words and its share.
template <class Lay>
void copy_pose(u32 part, Lay lay, typename Lay::id s) {
  for (u32 i = 0; i < 3; ++i) g::wr32(part + LAG_DRAWN_POSITION + 4 * i, g::rd32(part + PART_POS + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(part + LAG_DRAWN_MATRIX + 2 * i, g::rd16(part + PART_MATRIX + 2 * i));
  lay.run(s);
}

// The member's own steps after the placement, each its words: the started
// test, the first run's copy, the draw's loads, the draw's moves and jal
// pair, the copy after the draw, the pause test, the sound and the dust
// (the calls' words take no share).
constexpr gx::step kLaggingSteps[] = {{.part = kPoseSteps},
                                      {.name = "started_test", .words = 3},
                                      {.name = "first_copy", .words = 24},
                                      {.name = "draw_loads", .words = 3},
                                      {.name = "draw_call", .fixed = 3 + 2},
                                      {.name = "second_copy", .words = 24},
                                      {.name = "pause_test", .words = 3},
                                      {.part = kDustPart},
                                      {.part = kEpiloguePart}};
constexpr gx::layout kLagging = gx::lay_out({.first = 0x800E0B54u, .last = 0x800E163Cu}, kLaggingSteps);
constexpr gx::laid<kLagging> lay;
constexpr layout L = member_layout<kLagging>(kLaggingConsts);

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E0B54, 800E163C) {
  // The movement sound picks its code by the players; sound and dust at the
  // drawn position.
  constexpr sound_and_dust kSoundAndDust = {
      .sound = kMovementSoundByPlayer, .point = LAG_DRAWN_POSITION, .consts = kLaggingConsts};
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, lay.steps("started_test", "dust_call"));
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    g::pc(lay.at("started_test"));
    lay.run("started_test");
    if (g::rds16(part + LAG_STARTED) == 0) {
      g::wr16(part + LAG_STARTED, 1);
      copy_pose(part, lay, "first_copy");
    } else {
      lay.skip("first_copy");  // started: the first run's copy left out
    }
    lay.run("draw_loads");
    if (!gx::call3(kModelPacket, lay.site("draw_call", 3), u32(s32(g::rds16(part + PART_MODEL))),
                   part + LAG_DRAWN_POSITION, part + LAG_DRAWN_MATRIX))
      return;
    g::pc(lay.at("second_copy"));
    copy_pose(part, lay, "second_copy");
    g::pc(lay.at("pause_test"));
    lay.run("pause_test");
    if (g::rds16(kPause) != 0)
      lay.skip("sound", "dust_call");  // paused: no sound or dust
    else if (!movement_dust(kSoundAndDust, lay, rec, fr.sp()))
      return;
  }
  leave(L, fr);
}
