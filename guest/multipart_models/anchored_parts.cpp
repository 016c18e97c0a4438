// The plain per-frame routine of a multi-part model part, in two copies that
// differ in their matrix scale and in the anchor point they publish: the
// part is placed in its parent's frame, drawn, and its position (with the
// root's height) becomes the anchor that effect routines draw between.
#include "guest/multipart_models/multipart_models.h"
#include "guest/program_addresses.h"

using namespace multipart_models;

namespace {

constexpr layout kFirst = {80,          76,          {{g::S2, 72, false}, {g::S1, 68, false}, {g::S0, 64, false}},
                           3,           16,          g::S0,
                           g::S2,       g::S1,       0x802C02CCu,
                           0x8004C4ACu, 0x8004C4C4u, 0x8004C514u,
                           0x8004C544u, 0x8004C560u, 0x8004C5C4u,
                           0x8004C5ECu, 0x8004C600u, 0x8004C634u,
                           0x8004C64Cu, 0x8004C7C4u, 0x8004C854u,
                           0x8004CA44u, 0x8004CA78u, 0x8004CAD0u,
                           0x8004CAE8u, 0x8004C5E4u, 0x8004C5F8u,
                           0x8004CA88u, 0,           0x8004CA98u};

// The second copy: every guest pc 0x640 higher, its own scale.
constexpr layout kSecond = {80,          76,          {{g::S2, 72, false}, {g::S1, 68, false}, {g::S0, 64, false}},
                            3,           16,          g::S0,
                            g::S2,       g::S1,       0x802C02D0u,
                            0x8004CAECu, 0x8004CB04u, 0x8004CB54u,
                            0x8004CB84u, 0x8004CBA0u, 0x8004CC04u,
                            0x8004CC2Cu, 0x8004CC40u, 0x8004CC74u,
                            0x8004CC8Cu, 0x8004CE04u, 0x8004CE94u,
                            0x8004D084u, 0x8004D0B8u, 0x8004D110u,
                            0x8004D128u, 0x8004CC24u, 0x8004CC38u,
                            0x8004D0C8u, 0,           0x8004D0D8u};

using prog::kPointSlot3;  // x, y, z words
using prog::kPointSlot1;

void run(const layout& L, u32 anchor) {
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(L);
  const flow f = begin(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (evaluate(L, rec) == UNWIND) return;
    place(L, rec);
    const s32 m = choose_model(L, rec, true);
    if (m < 0) gx::skips(gx::words(L.draw, L.ret - 4));  // the draw and the anchor
    if (m >= 0) {
      if (!draw(L, rec, m, fr.sp())) return;
      // The anchor point: the part's x and z at the root's height (or its
      // anchor height).
      g::pc(L.draw_call + 8);
      g::wr32(anchor, g::rd32(rec.part + PART_POS));
      g::wr32(anchor + 4, g::rd32(rec.root + OBJ_WORLD_POS + 4));
      g::wr32(anchor + 8, g::rd32(rec.part + PART_POS + 8));
      const bool high = (g::rd16(rec.root + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
      if (high) g::wr32(anchor + 4, g::rd32(rec.root + OBJ_ALT_HEIGHT));
      if (high) {
        g::charge(gx::words(L.draw_call + 8, L.ret - 4));
      } else {
        g::charge(gx::words(L.draw_call + 8, L.ret - 4) - 2);
        gx::skips(2);  // the anchor height's store
      }
    }
  }
  leave(L, fr);
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(8004C4AC, 8004CAE8) { run(kFirst, kPointSlot3); }

// a0 = part record.
GUEST_ROUTINE(8004CAEC, 8004D128) { run(kSecond, kPointSlot1); }
