// A multi-part model part that also draws its root object's own model: after
// the part's packet, the object's model goes at the part's offset (with y
// set to zero) carried through the root's frame, turned about the root's y
// axis by the part's y angle.
#include "guest/multipart_models/multipart_models.h"

using namespace multipart_models;

namespace {

// ra, s2, s1, s0; s0 = part, s1 = root, s2 = parent.
constexpr layout kLayout = {144,         140,         {{g::S2, 136, false}, {g::S1, 132, false}, {g::S0, 128, false}},
                            3,           16,          g::S0,
                            g::S1,       g::S2,       0x802C02C4u,
                            0x8004BBC8u, 0x8004BBE0u, 0x8004BC30u,
                            0x8004BC60u, 0x8004BC7Cu, 0x8004BCE0u,
                            0x8004BD08u, 0x8004BD1Cu, 0x8004BD50u,
                            0x8004BD68u, 0x8004BEE0u, 0x8004BF70u,
                            0x8004C160u, 0x8004C194u, 0x8004C490u,
                            0x8004C4A8u, 0x8004BD00u, 0x8004BD14u,
                            0x8004C1A4u, 0,           0x8004C1B4u};

constexpr u32 kModelTest = 0x8004C1BCu, kSecondPlace = 0x8004C1DCu, kSecondMatrix = 0x8004C344u;
constexpr u32 kSecondAnchor = 0x8004C468u, kSecondDraw = 0x8004C480u, kSecondDrawCall = 0x8004C488u;
constexpr u32 kSecondScale = 0x802C02C8u;  // single
constexpr u32 kPosSlot = 40;               // three s32 in the frame
constexpr u32 kMatrixSlot = 56;            // nine Q14 s16 in the frame, column-major

// Steps 17 to 21: the root's own model at the part's (x, 0, z) in the root's frame.
bool object_model(const records& rec, u32 sp) {
  const u32 root = rec.root, part = rec.part;
  g::pc(kModelTest);
  g::charge(4);
  if (g::rds16(root + OBJ_MODEL) < kFirstModel) {
    gx::skips(gx::words(kModelTest, kLayout.ret - 4) - 4);  // the flag test and the second draw's steps
    return true;
  }
  g::charge(4);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) {
    gx::skips(gx::words(kSecondPlace, kLayout.ret - 4));  // the second draw's steps
    return true;
  }

  // Position: M x (X, 0, Z) + P with the root's matrix and position.
  g::pc(kSecondPlace);
  const u32 m = root + OBJ_WORLD_MATRIX;
  const fs k = g::rdf(kSecondScale);
  const fs x = fs::cvt(g::rds32(part + PART_OFFSET));
  const fs z = fs::cvt(g::rds32(part + PART_OFFSET + 8));
  const fs zero = fs::of_bits(0);
  for (u32 i = 0; i < 3; ++i) {  // the rows have no addresses of their own
    const fs a = fs::cvt(g::rds16(m + 2 * i)) * k;
    const fs b = fs::cvt(g::rds16(m + 6 + 2 * i)) * k;
    const fs c = fs::cvt(g::rds16(m + 12 + 2 * i)) * k;
    fs s = x * a;
    s = s + b * zero;
    s = s + z * c;
    s = s + fs::cvt(g::rds32(root + OBJ_WORLD_POS + 4 * i));
    g::wr32(sp + kPosSlot + 4 * i, u32(fs::trunc(s)));
  }
  g::charge(gx::words(kSecondPlace, kSecondMatrix - 4));

  // Orientation: the root's matrix turned about its y axis by the part's y angle.
  g::pc(kSecondMatrix);
  const s32 ay = g::rds16(part + PART_ANGLES + 2);
  const s32 cy = sine(u32(ay + 0x4000));
  const s32 sy = sine(u32(ay));
  const s32 n = s16(u16(0u - u32(sy)));
  for (u32 i = 0; i < 3; ++i) {
    const s32 m0 = g::rds16(m + 2 * i), m1 = g::rds16(m + 6 + 2 * i), m2 = g::rds16(m + 12 + 2 * i);
    g::wr16(sp + kMatrixSlot + 2 * i, u16(q14(mul(m0, cy) + mul(m2, n))));
    g::wr16(sp + kMatrixSlot + 6 + 2 * i, u16(m1));
    g::wr16(sp + kMatrixSlot + 12 + 2 * i, u16(q14(mul(m0, sy) + mul(m2, cy))));
  }
  g::charge(gx::words(kSecondMatrix, kSecondAnchor - 4));

  g::pc(kSecondAnchor);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
    g::wr32(sp + kPosSlot + 4, g::rd32(root + OBJ_ALT_HEIGHT));
    g::charge(gx::words(kSecondAnchor, kSecondDraw - 4));
  } else {
    g::charge(gx::words(kSecondAnchor, kSecondDraw - 4) - 2);
    gx::skips(2);  // the anchor height's store
  }

  g::pc(kSecondDraw);
  g::r(g::A0, u32(g::rds16(root + OBJ_MODEL)));
  g::r(g::A1, sp + kPosSlot);
  g::r(g::A2, sp + kMatrixSlot);
  g::charge(2);
  return g::call(kModelPacket, kSecondDrawCall);  // model packet: the object's own model
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(8004BBC8, 8004C4A8) {
  const layout& L = kLayout;
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(L);
  const flow f = begin(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (evaluate(L, rec) == UNWIND) return;
    place(L, rec);
    const s32 m = choose_model(L, rec, true);
    if (m < 0) gx::skips(gx::words(L.draw, L.ret - 4));  // both draws
    if (m >= 0) {
      if (!draw(L, rec, m, fr.sp())) return;
      if (!object_model(rec, fr.sp())) return;
    }
  }
  leave(L, fr);
}
