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
// test 3, the pause test 3, the dust gate, the emitter angles, the strength,
// the owner's track and frame 8 and the four tests 4 each (the draw's, the
// sound's, the dust's and the spawn's moves and jal pairs are fixed). With
// the pose's stretches they fall 82 words short of the routine's 686, shared
// out over them all.
constexpr int kLeftover = 82;

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800DF68C, 800E0140) {
  static const int own[] = {3, 3, kDustGate, matrix_angles_words(false), kDustStrength, 8, 4, 4, 4, 4};
  static const member_shares sh = share_out(own, 10, kLeftover);
  static const layout L = member_layout(0x800DF68Cu, 0x800E0140u, kSpawningConsts, sh.pose);
  static const sound_and_dust kSoundAndDust = {.sound = kMovementSound,
                                               .point = PART_POS,
                                               .consts = kSpawningConsts,
                                               .gate_share = sh.own[2],
                                               .angles_share = sh.own[3],
                                               .strength_share = sh.own[4]};
  const int draw_test = own[0] + sh.own[0], pause_test = own[1] + sh.own[1], track_words = own[5] + sh.own[5];
  int burst_words = track_words + 5;
  for (int k = 0; k < 4; ++k) burst_words += own[6 + k] + sh.own[6 + k];
  const int dust_words = movement_dust_words(kSoundAndDust);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, draw_test + 5 + pause_test + dust_words + burst_words);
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
      gx::skips(dust_words + burst_words);  // paused: no sound, dust or burst
    } else {
      const u32 dust_at = pause_at + 4u * u32(pause_test);
      if (!movement_dust(kSoundAndDust, rec, fr.sp(), dust_at)) return;
      const u32 bursts_at = dust_at + 4u * u32(dust_words);
      g::pc(bursts_at);
      const u32 t = g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
      const s32 n = g::rds16(owner + OBJ_TRACK_FRAME);
      g::charge(track_words);
      int k = 0;
      for (; k < 4; ++k) {
        const burst& b = kBursts[k];
        const int test = own[6 + k] + sh.own[6 + k];
        g::charge(test);
        if (t == b.track && n == b.frame) {
          for (int j = k + 1; j < 4; ++j) gx::skips(own[6 + j] + sh.own[6 + j]);  // the tests after the match
          if (!gx::call3(kPairedSpawn, bursts_at + 4u * u32(burst_words - 2), owner, u32(b.x), u32(b.z))) return;
          break;
        }
      }
      if (k == 4) gx::skips(5);  // no match: the spawn's moves and call
    }
  }
  leave(L, fr);
}
