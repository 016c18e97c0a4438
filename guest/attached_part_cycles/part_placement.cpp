// The per-frame placement of an attached part: its flags follow the owner
// and the parent, its local offset and rotation are carried through the
// parent's frame, its model is drawn with the packet form the owner asks
// for, and a pending request runs the part routine once.
#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace attached_part_cycles;

// The split between the steps is an estimate: 26 words to make the frame
// (its 6) and take the part's indices, 14 for the records' addresses, 11
// for the flag merge, 5 and 4 for the two reference frames, 1 for the scale,
// 28, 28 and 26 for the three coordinates, 3 for the model's test, 23 for
// the draw (3 and 5 for the first builder, 3 and 7 for the second, 5 for the
// third); the request's words are the part routine step's. The 6 words
// that leave lie between the part routine's return (0x800F5C14) and the
// jr ra.
GUEST_ROUTINE(800F593C, 800F5C30) {
  constexpr int kRange = 190, kEntry = 26, kLinks = 14, kMerge = 11, kLeave = 6, kRet = 2;
  constexpr int kAltCall = 5, kThirdTest = 3, kThirdCall = 7, kPlainCall = 5;
  constexpr int kDraw = 3 + kAltCall + kThirdTest + kThirdCall + kPlainCall;
  gx::frame fr(48, 40);
  g::charge(kEntry);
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
    g::charge(kLeave);
    g::ret();
  };
  const u32 part = g::r(g::A0);
  u32 owner, parent;
  if (!object_pool::part_links(part, &owner, &parent)) {  // hangs on nothing: left alone
    gx::skips(kRange - kEntry - kLeave - kRet);           // everything between the frame's ends
    return leave();
  }
  g::charge(kLinks);

  // Own bits kept first, so a part that is its own owner or parent adds
  // only those.
  const u32 f = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kMerge);
  if (f & RECF_RELEASE) {
    g::r(g::V0, f & RECF_RELEASE);
    gx::skips(kRange - kEntry - kLinks - kMerge - kLeave - kRet);  // the placement, the draw, the request
    leave();
    return;
  }

  const bool on_owner = parent == owner;
  const u32 pos = on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(on_owner ? 5 : 4);
  if (!on_owner) gx::skips(1);  // the owner's frame's extra word

  // World position = local offset (a row vector) x M + P, column by column.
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

  if (!gx::call3(kMatrixProduct, 0x800F5B74u, m, part + PART_LOCAL_MATRIX, part + PART_MATRIX)) return;

  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model >= kFirstDrawn) {
    g::charge(3);
    if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
      gx::skips(kThirdTest + kThirdCall + kPlainCall);  // the other two builders
      if (!gx::call3(kModelPacketAlt, 0x800F5B38u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else {
      gx::skips(kAltCall);  // the first builder
      g::charge(kThirdTest);
      if (g::rd16(owner + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
        gx::skips(kPlainCall);  // the third builder
        if (!gx::call5(kModelPacketThird, 0x800F5B70u, u32(model), part + PART_POS, part + PART_MATRIX, kPrefixA3,
                       kPrefixWord))
          return;
      } else {
        gx::skips(kThirdCall);  // the second builder
        if (!gx::call3(kModelPacket, 0x800F5B90u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
      }
    }
  } else {
    gx::skips(kDraw);  // no draw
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
