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

constexpr sound_and_dust kSoundAndDust = {kMovementSound, 0x800DFC90u, PART_POS,   kSpawningConsts,
                                          0x800DFCE0u,    0x800E0060u, 0x800E0078u};

// The split between the steps is an estimate: the steps' charges fall 82
// words short of the routine's 686, charged at the pause test.
constexpr int kPauseTest = 3 + 82;
// The bursts' steps: the owner's track and frame, four tests of four words,
// the spawn's three moves and its call.
constexpr int kBurstWords = 8 + 4 * 4 + 5;

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800DF68C, 800E0140) {
  static const layout L = member_layout(0x800DF68Cu, 0x800E0140u, kSpawningConsts);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), true, 8 + kPauseTest + movement_dust_words() + kBurstWords);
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
      gx::skips(movement_dust_words() + kBurstWords);  // paused: no sound, dust or burst
    } else {
      if (!movement_dust(kSoundAndDust, rec, fr.sp())) return;
      g::pc(0x800E0080u);
      const u32 t = g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
      const s32 n = g::rds16(owner + OBJ_TRACK_FRAME);
      g::charge(8);
      int k = 0;
      for (; k < 4; ++k) {
        const burst& b = kBursts[k];
        g::charge(4);
        if (t == b.track && n == b.frame) {
          gx::skips(4 * (3 - k));  // the tests after the match
          if (!gx::call3(kPairedSpawn, 0x800E0104u, owner, u32(b.x), u32(b.z))) return;
          break;
        }
      }
      if (k == 4) gx::skips(5);  // no match: the spawn's moves and call
    }
  }
  leave(L, fr);
}
