// The attached part with a lifetime: it rides rigidly on its parent, is drawn
// there and serves its hook request; its 121st run outside the pause marks it
// for release instead.
#include "guest/object_pool/part_routine.h"
#include "guest/sounding_attached_parts/sounding_attached_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace sounding_attached_parts;

// a0 = the part record. The split of the 108 words is an estimate: the
// frame and the links 14, the flags 10, the pause's test 3, the age's step
// and test 5, the release 4, the pose 42 with the owner's addresses 2 more
// (the parent's stand in the test's delay slot), the model's test 3 and the
// draw's call 5, the hook 13 (its test 4, the request's clear and the
// routine's test 5, the argument 2 and the call 2), the reload 4 and the
// return 2; the one word of the range those estimates leave over is the
// pose's share (43 with it), the largest step's. The steps lie in that
// order, the two calls at the words that layout gives them, with no step
// addresses between.
GUEST_ROUTINE(800E4070, 800E421C) {
  constexpr int kAge = 5, kRelease = 4, kOwnerAddresses = 2, kDraw = 5, kHookCall = 2 + 2, kHook = 4 + 5 + kHookCall;
  constexpr int kPose = 43, kPlaced = kPose + kOwnerAddresses + 3 + kDraw + kHook;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(14);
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
      g::charge(kAge);
      if (s16(age) > kLifetime) {
        g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) | RECF_RELEASE));
        g::charge(kRelease);
        gx::skips(kPlaced);  // the pose, the draw and the hook
        go = false;
      } else {
        gx::skips(kRelease);  // the release
      }
    } else {
      gx::skips(kAge + kRelease);  // the age's step and the release
    }
  } else {
    gx::skips(3 + kAge + kRelease + kPlaced);  // the frame's steps
  }
  if (go) {
    const bool on_owner = parent == owner;
    const u32 pos = on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
    const u32 mat = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(pos + 4 * i));
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(mat + 2 * i));
    g::charge(kPose);
    if (on_owner)
      g::charge(kOwnerAddresses);
    else
      gx::skips(kOwnerAddresses);  // the owner's addresses
    const s32 model = g::rds16(part + PART_MODEL);
    g::charge(3);
    if (model >= kFirstModel) {
      if (!gx::call3(kModelPacket, 0x800E41CCu, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else {
      gx::skips(kDraw);  // the draw
    }
    // The part's hook, once per request, its word's bit 0 dropped.
    const object_pool::part_routine_flow hook = object_pool::part_routine(part, {.read_pc = 0,
                                                                                 .test_charge = 4,
                                                                                 .idle_charge = 0,
                                                                                 .taken_charge = 5,
                                                                                 .call_charge = 2,
                                                                                 .call_pc = 0x800E4200u,
                                                                                 .address_mask = ~1u,
                                                                                 .v0_copies = false});
    if (hook == object_pool::ROUTINE_UNWIND) return;
  }
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}
