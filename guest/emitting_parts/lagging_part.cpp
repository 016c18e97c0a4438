// The part routine whose model is drawn with the pose of its previous drawing
// run, one run behind the computed pose; its movement sound picks its code by
// the players, and the emitter gate ends the run.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

void copy_pose(u32 part) {
  for (u32 i = 0; i < 3; ++i) g::wr32(part + LAG_DRAWN_POSITION + 4 * i, g::rd32(part + PART_POS + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(part + LAG_DRAWN_MATRIX + 2 * i, g::rd16(part + PART_MATRIX + 2 * i));
  g::charge(24);
}

// The movement sound picks its code by the players; sound and dust at the
// drawn position.
constexpr sound_and_dust kSoundAndDust = {
    kMovementSoundByPlayer, 0x800E1200u, LAG_DRAWN_POSITION, kLaggingConsts, 0x800E1250u, 0x800E15E0u, 0x800E15F8u};

// The split between the steps is an estimate: the steps' charges fall 73
// words short of the routine's 699, charged at the pause test.
constexpr int kPauseTest = 3 + 73;
// The drawn pose's steps: the started test, the first run's copy, the draw's
// three moves and its call, the copy after the draw.
constexpr int kDrawWords = 3 + 24 + 3 + 5 + 24;

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E0B54, 800E163C) {
  static const layout L = member_layout(0x800E0B54u, 0x800E163Cu, kLaggingConsts);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, kDrawWords + kPauseTest + movement_dust_words());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    g::pc(L.draw_call - 0x80);
    g::charge(3);
    if (g::rds16(part + LAG_STARTED) == 0) {
      g::wr16(part + LAG_STARTED, 1);
      copy_pose(part);
    } else {
      gx::skips(24);  // started: the first run's copy left out
    }
    g::charge(3);
    if (!gx::call3(kModelPacket, L.draw_call, u32(s32(g::rds16(part + PART_MODEL))), part + LAG_DRAWN_POSITION,
                   part + LAG_DRAWN_MATRIX))
      return;
    copy_pose(part);
    g::charge(kPauseTest);
    if (g::rds16(kPause) != 0)
      gx::skips(movement_dust_words());  // paused: no sound or dust
    else if (!movement_dust(kSoundAndDust, rec, fr.sp()))
      return;
  }
  leave(L, fr);
}
