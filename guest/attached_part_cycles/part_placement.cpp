// The per-frame placement of an attached part: its flags follow the owner
// and the parent, its local offset and rotation are carried through the
// parent's frame, its model is drawn with the packet form the owner asks
// for, and a pending request runs the part routine once.
#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace attached_part_cycles;

GUEST_ROUTINE(800F593C, 800F5C30) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  fr.keep(g::S2, 32);
  fr.keep(g::S3, 36);
  const auto leave = [&] {
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 28);
    fr.restore(g::S2, 32);
    fr.restore(g::S3, 36);
    fr.pop();
    g::charge(8);
    g::ret();
  };
  const u32 part = g::r(g::A0);
  g::pc(0x800F5960u);
  u32 owner, parent;
  if (!object_pool::part_links(part, &owner, &parent)) return leave();  // hangs on nothing: left alone
  g::charge(14);

  // Own bits kept first, so a part that is its own owner or parent adds
  // only those.
  g::pc(0x800F5990u);
  const u32 f = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(11);
  if (f & RECF_RELEASE) {
    g::r(g::V0, f & RECF_RELEASE);
    leave();
    return;
  }

  g::pc(0x800F59C4u);
  const bool on_owner = parent == owner;
  const u32 pos = on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(on_owner ? 5 : 4);

  // World position = local offset (a row vector) x M + P, column by column.
  g::pc(0x800F59E0u);
  const fs k = g::rdf(kPlaceScale);
  g::charge(1);
  for (u32 j = 0; j < 3; ++j) {
    const fs m0 = fs::cvt(g::rds16(m + 2 * j));
    const fs q0 = m0 * k;
    const fs m1 = fs::cvt(g::rds16(m + 6 + 2 * j));
    const fs q1 = m1 * k;
    const fs m2 = fs::cvt(g::rds16(m + 12 + 2 * j));
    const fs q2 = m2 * k;
    const fs x = fs::cvt(s32(g::rd32(part + PART_OFFSET)));
    fs s = x * q0;
    const fs y = fs::cvt(s32(g::rd32(part + PART_OFFSET + 4)));
    const fs ty = y * q1;
    s = s + ty;
    const fs z = fs::cvt(s32(g::rd32(part + PART_OFFSET + 8)));
    const fs tz = z * q2;
    s = s + tz;
    const fs p = fs::cvt(s32(g::rd32(pos + 4 * j)));
    s = s + p;
    g::wr32(part + PART_POS + 4 * j, u32(fs::trunc(s)));
    g::charge(j < 2 ? 28 : 26);
  }

  g::pc(0x800F5AF8u);
  if (!gx::call3(kMatrixProduct, 0x800F5B00u, m, part + PART_LOCAL_MATRIX, part + PART_MATRIX)) return;

  g::pc(0x800F5B08u);
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model >= kFirstDrawn) {
    g::charge(3);
    if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
      if (!gx::call3(kModelPacketAlt, 0x800F5B38u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else {
      g::charge(3);
      if (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
        if (!gx::call5(kModelPacketThird, 0x800F5B70u, u32(model), part + PART_POS, part + PART_MATRIX, kPrefixA3,
                       kPrefixWord))
          return;
      } else {
        if (!gx::call3(kModelPacket, 0x800F5B90u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
      }
    }
  }

  if (object_pool::part_routine(part, {.read_pc = 0x800F5BE0u,
                                       .test_charge = 4,
                                       .idle_charge = 0,
                                       .taken_charge = 6,
                                       .call_charge = 0,
                                       .call_pc = 0x800F5C0Cu,
                                       .address_mask = ~0u,
                                       .v0_copies = true}) == object_pool::ROUTINE_UNWIND)
    return;
  leave();
}
