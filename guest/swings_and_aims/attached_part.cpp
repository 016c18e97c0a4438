// The attached part: each frame it takes the release and shared flag bits
// of its root and carrier, aims its x angle at a player, hangs on its
// carrier through an offset and three local angles, draws its model through
// one of three builders and runs its event routine when asked.
#include "guest/object_pool/part_routine.h"
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/object_pool/part_flags.h"

using namespace swings_and_aims;

namespace {

fr felem(u32 m, int r, int c) { return fs::cvt(g::rds16(m + 6u * u32(r) + 2u * u32(c))); }

}  // namespace

// a0 = the part; entered through a routine address in the program's data.
GUEST_ROUTINE(8010AEA0, 8010B21C) {
  gx::frame fr(64, 60);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  auto leave = [&] {
    fr.restore(g::S2, 56);
    fr.restore(g::S1, 52);
    fr.restore(g::S0, 48);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  // The calls' sites fix the words between them; inside those stretches the
  // split between the steps is an estimate: the frame and the two links'
  // record addresses (an index times 696 in shifts and adds) 23 words, the
  // carrier frame's test 2 and its two sides 4 and 2, the position's set-up
  // 7, the draw's choice as laid out below, the epilogue 7.
  g::charge(5);  // the frame
  g::pc(0x8010AEB4u);
  const s32 root = pool_index_at(part + PART_OWNER), carrier = pool_index_at(part + PART_PARENT);
  g::charge(18);
  // A link that names no record: the part has nothing to hang on this frame.
  if (root < 0 || carrier < 0) {
    gx::skips(194);  // everything between the links and the epilogue
    return leave();
  }
  const u32 RT = object_pool::record(root), CR = object_pool::record(carrier);
  g::r(g::S1, RT);
  g::r(g::S2, CR);

  // The flags: the part's own bits, the others from its two links.
  const u16 flags = object_pool::merge_part_flags(
      part, RT, CR, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(12);
  if (flags & RECF_RELEASE) {
    gx::skips(182);  // everything between the flags and the epilogue
    return leave();
  }

  g::charge(3);
  if (g::rds16(part + AIMED_PART_FIRST_RUN) == 0) {
    g::wr16(part + AIMED_PART_FIRST_RUN, 1);
    g::wr32(part + PART_OFFSET, 0);
    g::wr32(part + PART_OFFSET + 4, kFirstOffsetY);
    g::wr32(part + PART_OFFSET + 8, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    g::charge(9);
  } else {
    gx::skips(9);  // the first run's values
  }
  // The pause test's 3 words and the aim call's 2 moves end at its jal.
  g::pc(0x8010AF5Cu);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    if (!gx::call2(kXAimStep, 0x8010AF70u, part, RT + REC_BLOCK)) return;
  } else {
    gx::skips(2 + 2);  // the aim step's moves and its call
  }

  // The carrier's frame: the root's world transform, or the carrier part's.
  const bool on_root = RT == CR;
  const u32 cpos = on_root ? RT + OBJ_WORLD_POS : CR + PART_POS;
  const u32 M = on_root ? RT + OBJ_WORLD_MATRIX : CR + PART_MATRIX;
  g::charge(2);
  if (on_root) {
    g::charge(4);
    gx::skips(2);  // the carrier part's position and matrix
  } else {
    g::charge(2);
    gx::skips(4);  // the root's position and matrix, and the jump past the other side
  }
  g::charge(7);
  const fs K = g::rdf(kPartScale);
  for (int j = 0; j < 3; ++j) {
    const fs e0 = felem(M, 0, j) * K;
    const fs e1 = felem(M, 1, j) * K;
    const fs e2 = felem(M, 2, j) * K;
    const fs ox = fs::cvt(g::rds32(part + PART_OFFSET));
    const fs t0 = ox * e0;
    const fs oy = fs::cvt(g::rds32(part + PART_OFFSET + 4));
    const fs t1 = t0 + oy * e1;
    const fs oz = fs::cvt(g::rds32(part + PART_OFFSET + 8));
    const fs t2 = t1 + oz * e2;
    const fs t3 = t2 + fs::cvt(g::rds32(cpos + 4u * u32(j)));
    g::wr32(part + PART_POS + 4u * u32(j), u32(fs::trunc(t3)));
    g::charge(28);
  }
  const u32 local = fr.sp() + 24;
  if (!gx::call4(kRotYXZ, 0x8010B114u, u32(s32(g::rds16(part + PART_ANGLES))),
                 u32(s32(g::rds16(part + PART_ANGLES + 2))), u32(s32(g::rds16(part + PART_ANGLES + 4))), local))
    return;
  if (!gx::call3_in_slot(kMatrixProduct, 0x8010B124u, M, local, part + PART_MATRIX)) return;

  // The draw: the second builder when the root or the root's parent has the
  // draw bit, the third when the root's builder bit is set, else the first.
  g::pc(0x8010B12Cu);
  const s32 rp = pool_index_at(RT + OBJ_PARENT_INDEX);
  g::charge(3);
  u32 a = 0;
  if (rp >= 0) {
    a = g::rd16(object_pool::record(rp) + OBJ_DRAW_FLAGS);
    g::charge(8);
  } else {
    gx::skips(8);  // the parent's record and its halfword
  }
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model < 0) {
    gx::skips(30);  // the three builders, their tests and moves
  } else {
    g::r(g::A1, part + PART_POS);
    g::r(g::A2, part + PART_MATRIX);
    g::charge(2);
    bool alt = (g::rd16(RT + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
    g::charge(4);
    if (alt) {
      gx::skips(3);  // the parent's bit, not needed
    } else {
      alt = (a & DRAWF_ALT_BUILDER) != 0;
      g::charge(3);
    }
    g::r(g::A0, u32(model));
    if (alt) {
      g::charge(1);
      if (!g::call(kModelPacketAlt, 0x8010B18Cu)) return;
      g::charge(2);   // the jump to the event
      gx::skips(16);  // the third and first builders
    } else {
      const bool third = (g::rd16(RT + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) != 0;
      g::charge(4);
      gx::skips(1 + 2 + 2);  // the second builder's move, call and jump
      if (third) {
        g::r(g::A0, u32(model));
        g::r(g::A3, kThirdBuilderA3);
        g::wr32(fr.sp() + 16, kThirdBuilderArg5);
        g::charge(4);
        if (!g::call(kModelPacketThird, 0x8010B1BCu)) return;
        g::charge(2);  // the jump to the event
        gx::skips(4);  // the first builder
      } else {
        gx::skips(6 + 2);  // the third builder's moves and call, and its jump
        g::r(g::A0, u32(model));
        g::charge(2);
        if (!g::call(kModelPacket, 0x8010B1D4u)) return;
      }
    }
  }
  // The event: bit 0 taken, then the routine (if any) called once.
  if (object_pool::part_routine(part, {.read_pc = 0x8010B1D8u,
                                       .test_charge = 4,
                                       .idle_charge = 0,
                                       .taken_charge = 4,
                                       .call_charge = 0,
                                       .call_pc = 0x8010B1FCu,
                                       .address_mask = ~0u,
                                       .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  leave();
}
