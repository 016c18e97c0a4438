// The attached part with a lifetime: it rides rigidly on its parent, is drawn
// there and serves its hook request; its 121st run outside the pause marks it
// for release instead.
#include "guest/object_pool/part_routine.h"
#include "guest/sounding_attached_parts/sounding_attached_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace sounding_attached_parts;

// a0 = the part record.
GUEST_ROUTINE(800E4070, 800E421C) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(14);
  g::pc(0x800E40A4u);
  const u32 flags =
      linked ? object_pool::merge_part_flags(part, owner, parent,
                                             {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS})
             : RECF_RELEASE;
  g::charge(10);
  bool go = (flags & RECF_RELEASE) == 0;
  if (go) {
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      const u16 age = u16(g::rd16(part + TIMED_AGE) + 1);
      g::wr16(part + TIMED_AGE, age);
      g::charge(5);
      if (s16(age) > kLifetime) {
        g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) | RECF_RELEASE));
        g::charge(4);
        go = false;
      }
    }
  }
  if (go) {
    g::pc(0x800E4110u);
    const bool on_owner = parent == owner;
    const u32 pos = on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
    const u32 mat = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(pos + 4 * i));
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(mat + 2 * i));
    g::charge(44);
    const s32 model = g::rds16(part + PART_MODEL);
    g::charge(3);
    if (model >= kFirstModel) {
      if (!gx::call3(kModelPacket, 0x800E41C0u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    }
    // The part's hook, once per request, its word's bit 0 dropped.
    if (object_pool::part_routine(part, {.read_pc = 0x800E41C8u,
                                         .test_charge = 4,
                                         .idle_charge = 0,
                                         .taken_charge = 5,
                                         .call_charge = 2,
                                         .call_pc = 0,
                                         .address_mask = ~1u,
                                         .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
      return;
  }
  g::pc(0x800E4210u);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}
