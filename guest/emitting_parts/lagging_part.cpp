// The part routine whose model is drawn with the pose of its previous drawing
// run, one run behind the computed pose; its movement sound picks its code by
// the players, and the emitter gate ends the run.
#include "guest/emitting_parts/emitting_parts.h"

using namespace emitting_parts;

namespace {

// The drawn pose taken from the computed one: 24 words and the copy's share.
void copy_pose(u32 part, int share) {
  for (u32 i = 0; i < 3; ++i) g::wr32(part + LAG_DRAWN_POSITION + 4 * i, g::rd32(part + PART_POS + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(part + LAG_DRAWN_MATRIX + 2 * i, g::rd16(part + PART_MATRIX + 2 * i));
  g::charge(24 + share);
}

// The member's own steps after the placement, each its words: the started
// test 3, the first run's copy 24, the draw's loads 3, the copy after the
// draw 24, the pause test 3, the dust gate, the emitter angles, the strength (the draw's, the
// sound's and the dust's moves and jal pairs are fixed). With the pose's
// stretches they fall 73 words short of the routine's 699, shared out over
// them all.
constexpr int kLeftover = 73;

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E0B54, 800E163C) {
  static const int own[] = {3, 24, 3, 24, 3, kDustGate, matrix_angles_words(false), kDustStrength};
  static const member_shares sh = share_out(own, 8, kLeftover);
  static const layout L = member_layout(0x800E0B54u, 0x800E163Cu, kLaggingConsts, sh.pose);
  // The movement sound picks its code by the players; sound and dust at the
  // drawn position.
  static const sound_and_dust kSoundAndDust = {.sound = kMovementSoundByPlayer,
                                               .point = LAG_DRAWN_POSITION,
                                               .consts = kLaggingConsts,
                                               .gate_share = sh.own[5],
                                               .angles_share = sh.own[6],
                                               .strength_share = sh.own[7]};
  const int started_test = own[0] + sh.own[0], first_copy = own[1] + sh.own[1], draw_loads = own[2] + sh.own[2],
            second_copy = own[3] + sh.own[3], pause_test = own[4] + sh.own[4];
  const int draw_words = started_test + first_copy + draw_loads + 5 + second_copy;
  const int dust_words = movement_dust_words(kSoundAndDust);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, draw_words + pause_test + dust_words);
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    g::pc(L.draw);
    g::charge(started_test);
    if (g::rds16(part + LAG_STARTED) == 0) {
      g::wr16(part + LAG_STARTED, 1);
      copy_pose(part, sh.own[1]);
    } else {
      gx::skips(first_copy);  // started: the first run's copy left out
    }
    g::charge(draw_loads);
    const u32 draw_call = L.draw + 4u * u32(started_test + first_copy + draw_loads + 3);
    if (!gx::call3(kModelPacket, draw_call, u32(s32(g::rds16(part + PART_MODEL))), part + LAG_DRAWN_POSITION,
                   part + LAG_DRAWN_MATRIX))
      return;
    g::pc(draw_call + 8u);
    copy_pose(part, sh.own[3]);
    const u32 pause_at = draw_call + 8u + 4u * u32(second_copy);
    g::pc(pause_at);
    g::charge(pause_test);
    if (g::rds16(kPause) != 0)
      gx::skips(dust_words);  // paused: no sound or dust
    else if (!movement_dust(kSoundAndDust, rec, fr.sp(), pause_at + 4u * u32(pause_test)))
      return;
  }
  leave(L, fr);
}
