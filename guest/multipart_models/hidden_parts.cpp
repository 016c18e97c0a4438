// Multi-part model parts that can be hidden: when the root's look value or
// the part's model number says so, the part is neither evaluated nor drawn
// but takes over its parent's world position and orientation, so that the
// parts hanging on it stay placed. A look value of -2 places without drawing.
#include "guest/multipart_models/multipart_models.h"

using namespace multipart_models;

namespace {

struct hide_layout {
  layout base;
  u32 gate, hide;  // guest pcs of the hide gate and the hide step
};

constexpr s32 kPlaceOnly = -2;  // root look: evaluated and placed, not drawn

// ra, s2, s1, s0; s1 = part, s2 = root, s0 = parent.
constexpr hide_layout kHide = {{80,          76,          {{g::S2, 72, false}, {g::S1, 68, false}, {g::S0, 64, false}},
                                3,           16,          g::S1,
                                g::S2,       g::S0,       0x802C02A8u,
                                0x800496A8u, 0x800496C0u, 0x80049710u,
                                0x80049740u, 0x8004975Cu, 0x800497C0u,
                                0x80049810u, 0x80049824u, 0x80049858u,
                                0x80049870u, 0x800499E8u, 0x80049A78u,
                                0x80049C68u, 0x80049C90u, 0x80049D9Cu,
                                0x80049DB4u, 0x800497E0u, 0x8004981Cu,
                                0x80049CA0u, 0,           0x80049CB0u},
                               0x800497E8u,
                               0x80049CC0u};

constexpr hide_layout kHideThird = {
    {88,          84,          {{g::S2, 80, false}, {g::S1, 76, false}, {g::S0, 72, false}},
     3,           24,          g::S1,
     g::S2,       g::S0,       0x802C02B8u,
     0x8004A748u, 0x8004A760u, 0x8004A7B0u,
     0x8004A7E0u, 0x8004A7FCu, 0x8004A860u,
     0x8004A8B0u, 0x8004A8C4u, 0x8004A8F8u,
     0x8004A910u, 0x8004AA88u, 0x8004AB18u,
     0x8004AD08u, 0x8004AD30u, 0x8004AE6Cu,
     0x8004AE84u, 0x8004A880u, 0x8004A8BCu,
     0x8004AD40u, 0x8004AD6Cu, 0x8004AD80u},
    0x8004A888u,
    0x8004AD90u};

// The hide gate: true when the part is to be hidden (its offset x is then
// already 0).
bool hidden(const hide_layout& H, const records& rec) {
  g::pc(H.gate);
  const s32 look = g::rds16(rec.root + OBJ_DRAW_SELECT);
  bool hide = look < 0 && look != kPlaceOnly;
  int ran = 4;
  if (!hide) {
    hide = g::rds16(rec.part + PART_MODEL) < kFirstModel;
    ran += 3;
  }
  if (hide) {
    g::wr32(rec.part + PART_OFFSET, 0);
    ran += 2;
  }
  // Each way through the gate leaves out the words of the others.
  g::charge(ran);
  gx::skips(gx::words(H.gate, H.base.eval - 4) - ran);
  return hide;
}

// The hide step: offsets and angles zero, the parent's world frame copied.
void hide_step(const hide_layout& H, const records& rec) {
  const u32 part = rec.part;
  g::pc(H.hide);
  g::wr32(part + PART_OFFSET + 4, 0);
  g::wr32(part + PART_OFFSET + 8, 0);
  for (u32 k = 0; k < 3; ++k) g::wr16(part + PART_ANGLES + 2 * k, 0);
  const bool on_root = rec.parent == rec.root;
  const u32 pos = on_root ? rec.root + OBJ_WORLD_POS : rec.parent + PART_POS;
  const u32 mat = on_root ? rec.root + OBJ_WORLD_MATRIX : rec.parent + PART_MATRIX;
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_POS + 4 * k, g::rd32(pos + 4 * k));
  for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, g::rd16(mat + 2 * k));
  // The two copies exclude each other: the path runs the stores, the test
  // and one copy, and leaves out the other copy's words (an estimate: the
  // split of the step's words between them is not given).
  const int ran = gx::words(H.hide, H.base.ret - 4) / 2 + 6;
  g::charge(ran);
  gx::skips(gx::words(H.hide, H.base.ret - 4) - ran);
}

void run(const hide_layout& H) {
  const layout& L = H.base;
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(L);
  const flow f = begin(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (hidden(H, rec)) {
      gx::skips(gx::words(L.eval, H.hide - 4));  // evaluation, placement and draw
      hide_step(H, rec);
    } else {
      gx::skips(gx::words(H.hide, L.ret - 4));  // the hide step
      if (evaluate(L, rec) == UNWIND) return;
      place(L, rec);
      // Only a look of -2 ends here: the gate hid every other negative look
      // and every model below 128.
      const s32 m = choose_model(L, rec, false);
      if (m < 0) gx::skips(gx::words(L.draw, H.hide - 4));  // the draw
      if (m >= 0) {
        if (!draw(L, rec, m, fr.sp())) return;
        // The draw step's branch over the hide step to the return.
        g::pc(L.draw_call + 8);
        g::charge(gx::words(L.draw_call + 8, H.hide - 4));
      }
    }
  }
  leave(L, fr);
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(800496A8, 80049DB4) { run(kHide); }

// a0 = part record; the draw may take the third packet builder.
GUEST_ROUTINE(8004A748, 8004AE84) { run(kHideThird); }
