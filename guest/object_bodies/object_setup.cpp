// Creates at most one object for a set-up entry of the game's data: a linked
// object aimed at a player (which, while the cabinets are linked, may be a
// copy of the other cabinet's object), or a plain local object. Both run the
// fixed reaction script and start with a cleared binding.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

// (d, k, P, S): v0 = the new pool index, or -1 when an object with key k
// lives or the pool is full. The split between the steps is an estimate:
// the frame and the arguments kept 12, each answer's test 3, the record's
// addresses 6, the choice's test 3, its linked side 7 with the jump past the
// other and its other side 3, the stores after the binding 8, the target's
// moves 2, the flag halfword and the link's test 6, the copy's test 2, the
// copy's flag 4, the result 1, the answer -1 with its jump 3, the close 8.
// The call sites are placed by these words.
GUEST_ROUTINE(800B5858, 800B59BC) {
  constexpr int kLinkedSide = 7, kOtherSide = 3, kCopyFlag = 4, kNone = 3;
  // What follows the creation's test: the whole path of a new object.
  constexpr int kMade = 6 + (2 + 2) + 3 + kLinkedSide + kOtherSide + (3 + 2) + 8 + (2 + 2) + 6 + 2 + kCopyFlag + 1;
  gx::frame fr(48, 40);
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, 16u + 4u * u32(i));
  const u32 d = g::r(g::A0), k = g::r(g::A1), choice = g::r(g::A2), copy = g::r(g::A3);
  auto close = [&] {
    g::charge(8);
    for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, 16u + 4u * u32(i));
    fr.pop();
    g::ret();
  };
  auto none = [&](int left_out) {
    gx::skips(left_out);
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(kNone);
    close();
  };
  g::r(g::S0, d);
  g::r(g::S1, k);
  g::r(g::S2, choice);
  g::r(g::S3, copy);
  g::charge(12);
  if (!gx::call1(kFindByKey, 0x800B588Cu, k)) return;  // an object with this key?
  g::charge(3);
  if (s16(g::r(g::V0)) >= 0) return none((1 + 2) + 3 + kMade);
  if (!gx::call1(kCreateObject, 0x800B58A4u, k)) return;  // new record, body initialised
  const s32 i = s16(g::r(g::V0));
  g::charge(3);
  if (i < 0) return none(kMade);
  gx::skips(kNone);  // the answer -1
  const u32 b = body(i);
  g::r(g::S4, b);
  g::r(g::S5, u32(i));
  g::charge(6);
  if (!gx::call2(kCacheEnter, 0x800B58D8u, u32(s32(g::rds16(b + in_block(REC_ID)))), u32(i))) return;
  g::charge(3);
  if (choice & 3u) {
    gx::skips(kOtherSide);
    g::wr16(b + in_block(OBJ_BOUND_ID), u16(d));
    if (!gx::call1(kFindObject, 0x800B58F0u, u32(s32(s16(d))))) return;
    g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
    g::charge(kLinkedSide - 3);
  } else {
    gx::skips(kLinkedSide);
    g::wr16(b + in_block(OBJ_BOUND_ID), 0xFFFF);
    g::wr16(b + in_block(OBJ_BOUND_INDEX), 0xFFFF);
    g::charge(kOtherSide);
  }
  if (!gx::call3(kBindById, 0x800B5920u, b, 0xFFFFFFFFu, 0)) return;  // binding cleared
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | 0x30u);
  g::wr32(b + in_block(OBJ_REACTION), kReactionScript);
  g::wr16(b + in_block(OBJ_POINTS), 0xFFFF);
  g::charge(8);
  // The target player from the choice's low bits; a1 carries nothing.
  g::r(g::A0, b);
  g::r(g::A2, choice);
  g::charge(2);
  if (!g::call(kTargetPlayer, 0x800B5950u)) return;
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(g::rd16(b + in_block(OBJ_DRAW_FLAGS)) | DRAWF_SET_UP));
  g::charge(6);
  if (g::rds32(prog::kLinkTimeout) <= 0) {
    gx::skips(2 + kCopyFlag);  // the copy's test and flag
  } else {
    g::charge(2);
    if (copy != 0) {
      g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_LINK_FED);
      g::charge(kCopyFlag);
    } else {
      gx::skips(kCopyFlag);
    }
  }
  g::r(g::V0, u32(i));
  g::charge(1);
  close();
}

// (-, k): a local object for the entry k unless one lives; no result.
GUEST_ROUTINE(800B59C0, 800B5A74) {
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  auto leave = [&] {
    g::charge(5);
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    fr.pop();
    g::ret();
  };
  const u32 k = g::r(g::A1);
  g::r(g::S0, k);
  g::charge(5);
  if (!gx::call1(kFindByKey, 0x800B59D8u, k)) return;
  g::pc(0x800B59E0u);
  g::charge(3);
  if (s16(g::r(g::V0)) >= 0) return leave();
  // a0 := the key in the jal's delay slot.
  if (!gx::call_args(kCreateObject, 0x800B59ECu, 0, k, g::r(g::A1), g::r(g::A2), g::r(g::A3))) return;
  g::pc(0x800B59F4u);
  const s32 i = s16(g::r(g::V0));
  g::charge(3);
  if (i < 0) return leave();
  const u32 b = body(i);
  g::r(g::S1, b);
  g::wr16(b + in_block(OBJ_BOUND_ID), 0xFFFF);
  g::charge(7);
  if (!gx::call1(kFindObject, 0x800B5A20u, 0xFFFFFFFFu)) return;
  g::pc(0x800B5A28u);
  g::wr16(b + in_block(OBJ_BOUND_INDEX), u16(g::r(g::V0)));
  g::charge(2);
  if (!gx::call3(kBindById, 0x800B5A3Cu, b, 0xFFFFFFFFu, 0)) return;
  g::pc(0x800B5A44u);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_LOCAL);
  g::wr32(b + in_block(OBJ_REACTION), kReactionScript);
  g::charge(6);
  leave();
}
