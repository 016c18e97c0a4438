// Objects shared with the other cabinet: this cabinet's copy of an object
// the other one owns, and a player record's pair of companion objects, which
// replace the pair the record held before and name each other as partners.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

// (key, second player, bit 21): v0 = the copy's pool index, or -1.
GUEST_ROUTINE(800B5FC0, 800B6090) {
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 player = g::r(g::A1), bit21 = g::r(g::A2);
  g::r(g::S0, player);
  g::r(g::S1, bit21);
  // The split between the steps is an estimate: 6 for the frame and the
  // moves, 3 for the index's test, 3 for -1; 5 for the flags, 2 for each
  // choice's test, 5 to set and 6 to clear bit 21 or bit 8, 1 for v0; 5 for
  // the frame's close, 2 to return.
  g::charge(6);
  if (!g::call(kCreateObject, 0x800B5FD8u)) return;  // new record, body initialised
  g::pc(0x800B5FE0u);
  const s32 i = s16(g::r(g::V0));
  g::charge(3);
  if (i < 0) {
    g::r(g::V0, 0xFFFFFFFFu);
    g::charge(3);
    gx::skips(5 + 2 + 5 + 6 + 2 + 5 + 6 + 1);  // the new object's flags
  } else {
    gx::skips(3);  // -1
    const u32 b = body(i);
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | 0x80800010u);
    g::charge(5 + 2);
    if (bit21) {
      g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_FLAG_GUARD);
      g::charge(5);
      gx::skips(6);  // bit 21 cleared
    } else {
      g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~OBJF_FLAG_GUARD);
      g::charge(6);
      gx::skips(5);  // bit 21 set
    }
    g::charge(2);
    if (player) {
      g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(g::rd16(b + in_block(OBJ_DRAW_FLAGS)) | DRAWF_SECOND_PLAYER));
      g::charge(5);
      gx::skips(6);  // bit 8 cleared
    } else {
      g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & ~DRAWF_SECOND_PLAYER));
      g::charge(6);
      gx::skips(5);  // bit 8 set
    }
    g::r(g::V0, u32(i));
    g::charge(1);
  }
  g::charge(5);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}

namespace {

enum step_result { STEP_NONE, STEP_MADE, STEP_FULL, STEP_UNWIND };

// The words of one companion's steps (each of the two has its own copy of
// them; the split between the steps is an estimate): the old id's test 4,
// the body's lookup 3 and its test 3, the copy's test 4, the removal
// request 8 with the jump past the other, the removal 3, the key's lookup 3
// and its test 3, the creation 3 and its test 3, the stores 18, the player
// bit's test 3 and its store 3, the link flag's test 3 and its store 3. The
// calls' sites are placed by these words, from the body lookup's `site`.
constexpr int kRemoveRequest = 8, kRemove = 3;
constexpr int kOld = 3 + 3 + 4 + kRemoveRequest + kRemove;  // what an old id runs
constexpr int kMade = 18 + 3 + 3 + 3 + 3;                   // what a new object runs
constexpr int kCreate = 3 + 3 + kMade;                      // the creation and what follows it
constexpr int kCompanion = 4 + kOld + 3 + 3 + kCreate;

// One companion: the old object of the id slot is removed (a copy is asked
// for its removal), then an object is made for the key unless one lives.
step_result companion(u32 rec, u32 key, u32 slot, u32 flags_or, bool first, u32 site, u32* made) {
  const s32 old = g::rds16(rec + slot);
  g::charge(4);
  if (old == -1) {
    gx::skips(kOld);
  } else {
    if (!gx::call1(kFindBody, site, u32(old))) return STEP_UNWIND;  // body of the id, or -1
    const u32 found = g::r(g::V0);
    g::charge(3);
    if (found == 0xFFFFFFFFu) {
      gx::skips(4 + kRemoveRequest + kRemove);
    } else {
      g::charge(4);
      if (g::rd32(found + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
        if (!gx::call4(kLinkQueue, site + 4 * 13, kEncodeRemove, found, 0, kRemoveFlags)) return STEP_UNWIND;
        g::charge(2);  // the jump past the removal
        gx::skips(kRemove);
      } else {
        gx::skips(kRemoveRequest);
        if (!gx::call1(kRemoveBody, site + 4 * 18, found)) return STEP_UNWIND;
      }
    }
  }
  if (!gx::call1(kFindByKey, site + 4 * 21, key)) return STEP_UNWIND;
  g::charge(3);
  if (s16(g::r(g::V0)) >= 0) {
    gx::skips(kCreate);
    return STEP_NONE;
  }
  if (!gx::call1(kCreateObject, site + 4 * 27, key)) return STEP_UNWIND;
  const s32 i = s16(g::r(g::V0));
  g::charge(3);
  if (i < 0) {
    gx::skips(kMade);
    return STEP_FULL;
  }
  const u32 b = body(i);
  g::wr16(rec + slot, g::rd16(b + in_block(REC_ID)));
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | flags_or);
  const u16 pair = g::rd16(b + in_block(OBJ_TRACK_SELECT));
  g::wr16(b + in_block(OBJ_TRACK_SELECT), u16(first ? pair | 0x2000u : pair & ~0x2000u));
  g::wr16(b + in_block(OBJ_PARTNER_SPARE), 0);
  g::charge(18 + 3);
  if (g::rd32(rec + PR_FLAGS) & player_record::kSecondSetBit) {
    g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(g::rd16(b + in_block(OBJ_DRAW_FLAGS)) | DRAWF_SECOND_PLAYER));
    g::charge(3);
  } else {
    gx::skips(3);
  }
  g::charge(3);
  if (!(g::rd8(prog::kGameFlags) & 0x80u)) {
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_LINK_FED);
    g::charge(3);
  } else {
    gx::skips(3);
  }
  *made = b;
  return STEP_MADE;
}

}  // namespace

// (player record): the record's companion objects from its parameter block.
// The split between the steps is an estimate: the frame with its kept
// registers and the second key's test 16, each companion's steps, the first
// key's test 3, each partner's test 2 and its store 2, the close 8.
GUEST_ROUTINE(800B6094, 800B633C) {
  constexpr int kPartners = 2 * (2 + 2);
  gx::frame fr(40, 36);
  for (int i = 0; i < 4; ++i) fr.keep(g::S0 + i, 20u + 4u * u32(i));
  auto leave = [&] {
    g::charge(8);
    for (int i = 0; i < 4; ++i) fr.restore(g::S0 + i, 20u + 4u * u32(i));
    fr.pop();
    g::ret();
  };
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 block = g::rd32(rec + PR_NODE);
  g::r(g::S1, block);
  g::charge(16);
  u32 second = 0, first = 0;
  const u32 key2 = g::rd32(block + 16);
  if (key2 != 0xFFFFFFFFu) {
    const step_result r = companion(rec, key2, PR_MARK_B, 0x00A00010u, false, 0x800B60E8u, &second);
    if (r == STEP_UNWIND) return;
    if (r == STEP_FULL) {
      gx::skips(3 + kCompanion + kPartners);  // the first companion and the partners
      return leave();
    }
  } else {
    gx::skips(kCompanion);
  }
  const u32 key1 = g::rd32(block + 12);
  g::charge(3);
  if (key1 != 0xFFFFFFFFu) {
    const step_result r = companion(rec, key1, PR_MARK_A, 0x00800010u, true, 0x800B6200u, &first);
    if (r == STEP_UNWIND) return;
    if (r == STEP_FULL) {
      gx::skips(kPartners);
      return leave();
    }
  } else {
    gx::skips(kCompanion);
  }
  g::charge(2);
  if (first) {
    g::wr16(first + in_block(OBJ_PARTNER_ID), g::rd16(rec + PR_MARK_B));
    g::charge(2);
  } else {
    gx::skips(2);
  }
  g::charge(2);
  if (second) {
    g::wr16(second + in_block(OBJ_PARTNER_ID), g::rd16(rec + PR_MARK_A));
    g::charge(2);
  } else {
    gx::skips(2);
  }
  leave();
}
