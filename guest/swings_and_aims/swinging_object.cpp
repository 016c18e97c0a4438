// The carried object that swings: placed from its carrier like the other
// carried objects, its local y angle moved by the swing motion step before
// its matrices are built, and its model drawn at its world transform.
#include "guest/swings_and_aims/swings_and_aims.h"

using namespace swings_and_aims;

namespace {

constexpr carried_layout kLayout{kSwingingConsts,
                                 0x80108534u,
                                 0x80108560u,
                                 0x801085A4u,
                                 0x801085B8u,
                                 0x80108620u,
                                 0x801087A4u,
                                 0x80108BF0u,
                                 0x80108D74u,
                                 {0x8010880Cu, 0x80108860u, 0x8010892Cu, 0x80108AC4u},
                                 {0x80108DDCu, 0x80108E54u, 0x80108F28u, 0x801090C0u},
                                 false,
                                 {.range = 818,
                                  .head = 14,
                                  .prev_pos = 0,
                                  .swing = 2,
                                  .parent_place = 94,
                                  .link_place = 99,
                                  .tail = 13,
                                  .moved_row = true}};
constexpr saves kSaves{16, 7, 48, 52};

}  // namespace

// a0 = record; called by the swing groups' head routines.
GUEST_ROUTINE(80108510, 801091D4) {
  gx::frame fr(56, 44);
  keep(fr, kSaves);
  const u32 rec = g::r(g::A0);
  u32 unused_flags;
  const carried_flow f = place_carried(kLayout, rec, unused_flags);
  if (f == CARRIED_UNWIND) return;
  if (f == CARRIED_PLACED) {
    // The model at the world transform; none while the model number is negative.
    // The model read into a0, the position's move in the test's delay slot,
    // the matrix's in the jal's.
    g::pc(0x80109190u);
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(3);
    if (model >= 0) {
      g::r(g::A0, u32(model));
      g::r(g::A1, rec + OBJ_WORLD_POS);
      g::r(g::A2, rec + OBJ_WORLD_MATRIX);
      if (!g::call(kModelPacket, 0x8010919Cu)) return;
    } else {
      gx::skips(2);  // negative: the call left out
    }
  }
  g::pc(0x801091A4u);
  restore(fr, kSaves);
  fr.pop();
  g::ret();
}
