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

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800DF68C, 800E0140) {
  static const layout L = member_layout(0x800DF68Cu, 0x800E0140u, kSpawningConsts);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part, owner = rec.root;
    g::pc(L.draw_call - 0xC);
    g::charge(3);
    if (!gx::call3(kModelPacket, L.draw_call, u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS,
                   part + PART_MATRIX))
      return;
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      if (!movement_dust(kSoundAndDust, rec, fr.sp())) return;
      g::pc(0x800E0080u);
      const u32 t = g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
      const s32 n = g::rds16(owner + OBJ_TRACK_FRAME);
      g::charge(8);
      for (const burst& b : kBursts) {
        g::charge(4);
        if (t == b.track && n == b.frame) {
          if (!gx::call3(kPairedSpawn, 0x800E0104u, owner, u32(b.x), u32(b.z))) return;
          break;
        }
      }
    }
  }
  leave(L, fr);
}
