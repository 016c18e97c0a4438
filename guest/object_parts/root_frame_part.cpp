// A part that sits exactly on its object's root: it takes the root's flags,
// position and orientation as its own, draws its model and runs its hook once
// when asked.
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace object_parts;

GUEST_ROUTINE(800D729C, 800D73C8) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // The split of the 76 words is an estimate: the frame and the part's move
  // 4, the root and the flags 15, the clears and copies with the model's
  // test 36, the draw's call 5, the hook's step 11, the return 5.
  g::charge(4);
  // A root index outside the pool: the part hangs on nothing and is left
  // alone, as a released part is.
  const s32 root_index = g::rds16(part + PART_OWNER);
  const bool linked = object_pool::in_pool(root_index);
  const u32 root = linked ? object_pool::record(root_index) : 0;
  const u16 flags =
      linked ? object_pool::merge_part_flags(
                   part, root, root, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : u16(RECF_RELEASE);  // the root only
  g::charge(15);
  if ((flags & RECF_RELEASE) != 0) {
    gx::skips(36 + 5 + 11);  // the copies, the draw and the hook
  } else {
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(root + OBJ_WORLD_POS + 4 * i));
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(root + OBJ_WORLD_MATRIX + 2 * i));
    const s32 model = g::rds16(part + PART_MODEL);
    g::charge(36);
    if (model >= kFirstDrawnModel) {
      if (!gx::call3(kModelPacket, 0x800D7384u, u32(model), part + PART_POS, part + PART_MATRIX))
        return;  // the part's model
    } else {
      gx::skips(5);  // the draw's moves and call
    }
    // The part's hook, once per request.
    const object_pool::part_routine_flow hook = object_pool::part_routine(part, {.read_pc = 0x800D738Cu,
                                                                                 .test_charge = 4,
                                                                                 .idle_charge = 0,
                                                                                 .taken_charge = 5,
                                                                                 .call_charge = 0,
                                                                                 .call_pc = 0x800D73B0u,
                                                                                 .address_mask = ~0u,
                                                                                 .v0_copies = false});
    if (hook == object_pool::ROUTINE_UNWIND) return;
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
