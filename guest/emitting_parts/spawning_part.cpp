// The part routine that drives the owner's movement sound and the particle
// emitter, and at two frames of two owner tracks sets off a paired burst
// beside the owner.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

struct burst {
  u32 track;
  s32 frame, x, z;
};
constexpr burst kBursts[4] = {
    {258, 20, -0x1200, 0x1A5FF}, {258, 44, -0xAB80, 0x40500}, {260, 20, 0x1200, 0x1A5FF}, {260, 44, 0xAB80, 0x40500}};

// The member's own steps after the placement, each its words: the draw's
// test, the draw's moves and jal pair, the pause test, the sound and the
// dust, the owner's track and frame and the four tests, the spawn's moves
// and jal pair (the calls' words take no share).
constexpr gx::step kSpawningSteps[] = {{.part = kPoseSteps},
                                       {.name = "draw_test", .words = 3},
                                       {.name = "draw_call", .fixed = 3 + 2},
                                       {.name = "pause_test", .words = 3},
                                       {.part = kDustPart},
                                       {.name = "track", .words = 8},
                                       {.name = "test_1", .words = 4},
                                       {.name = "test_2", .words = 4},
                                       {.name = "test_3", .words = 4},
                                       {.name = "test_4", .words = 4},
                                       {.name = "spawn_call", .fixed = 3 + 2},
                                       {.part = kEpiloguePart}};
constexpr gx::layout kSpawning = gx::lay_out({.first = 0x800DF68Cu, .last = 0x800E0140u}, kSpawningSteps);
constexpr gx::laid<kSpawning> lay;
constexpr layout L = member_layout<kSpawning>(kSpawningConsts);
// The burst tests in their order.
constexpr gx::laid<kSpawning>::id kTests[4] = {"test_1", "test_2", "test_3", "test_4"};

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800DF68C, 800E0140) {
  constexpr sound_and_dust kSoundAndDust = {.sound = kMovementSound, .point = PART_POS, .consts = kSpawningConsts};
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, lay.steps("draw_test", "spawn_call"));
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
      lay.skip("sound", "spawn_call");  // paused: no sound, dust or burst
    } else {
      if (!movement_dust(kSoundAndDust, lay, rec, fr.sp())) return;
      g::pc(lay.at("track"));
      const u32 t = g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
      const s32 n = g::rds16(owner + OBJ_TRACK_FRAME);
      lay.run("track");
      int k = 0;
      for (; k < 4; ++k) {
        const burst& b = kBursts[k];
        lay.run(kTests[k]);
        if (t == b.track && n == b.frame) {
          for (int j = k + 1; j < 4; ++j) lay.skip(kTests[j]);  // the tests after the match
          if (!gx::call3(kPairedSpawn, lay.site("spawn_call", 3), owner, u32(b.x), u32(b.z))) return;
          break;
        }
      }
      if (k == 4) lay.skip("spawn_call");  // no match: the spawn's moves and call
    }
  }
  leave(L, fr);
}
