// The player-slot object: on its first good call it fills its slot's start
// tables and creates the slot's multi-part object (of one of two types), then
// it follows the slot's current object record and runs the object step.
#include "guest/slot_objects/slot_objects.h"

using namespace slot_objects;

namespace {

void slot_object(u32 start, u32 slot_word, u32 type) {
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  g::pc(start + 0x14);
  g::charge(8);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & (OBJF_FLAG_GUARD | OBJF_SHARED)) !=
      0) {  // a shared object (or one asked to be)
    const u32 s = (g::rd32(slot_word) & kSecondSetBit) ? 1u : 0u;
    g::r(g::S0, s);
    g::charge(6);
    bool go = true;
    if (g::rds16(rec + SLOT_OBJECT_READY) == 0) {
      const u32 w = g::rd32(player_record::kRecords + player_record::kRecordSize * s + PR_FLAGS);
      g::charge(10);
      if ((w & kFrozenBit) == 0) {
        u32 block;
        if (w & kPlayer1Bit) {
          g::wr32(kSideBank + 4 * s, kDataSecond);
          block = kBlockSecond;
        } else {
          g::wr32(kSideBank + 4 * s, kDataFirst);
          block = kBlockFirst;
        }
        for (u32 i = 0; i < 3; ++i) g::wr32(kSlotStart + 12 * s + 4 * i, g::rd32(block + 4 * i));
        for (u32 i = 0; i < 3; ++i) g::wr16(kSideAngles + 6 * s + 2 * i, u16(g::rd32(block + 12 + 4 * i)));
        g::wr32(kSlotRoutine + 4 * s, kSlotRoutineAddr);
        g::charge(34);
        if (!gx::call2(kCreateMultiPart, start + 0x140, type, 0)) return;  // the slot's object
        g::pc(start + 0x148);
        const s32 first = s16(u16(g::r(g::V0)));
        g::charge(4);
        // An answer outside the pool is a full pool, as a negative one is.
        if (object_pool::in_pool(first)) {
          s32 n = g::rds16(kPool + kRecordSize * u32(first) + OBJ_PART_COUNT);
          s32 r = first;
          g::charge(4);
          for (;;) {
            const u32 rr = kPool + kRecordSize * u32(r);
            g::wr16(rr + REC_FLAGS, u16((g::rd16(rr + REC_FLAGS) | RECF_SLOT_MARK) & ~RECF_FINDABLE));
            n -= 1;
            if (n <= 0) {
              g::charge(8);
              break;
            }
            r = object_pool::next_index(rr);
            // A link past the pool ends the walk as the end of the list does.
            if (!object_pool::in_pool(r)) {
              g::charge(11);
              break;
            }
            g::loop(11);
          }
          g::wr32(kSlotObject + 4 * g::r(g::S0), 0xFFFFFFFFu);
          g::wr16(g::r(g::S1) + SLOT_OBJECT_READY, 1);
          g::charge(6);
        }
      }
      g::charge(3);
      go = g::rds16(g::r(g::S1) + SLOT_OBJECT_READY) != 0;
    }
    if (go) {
      const u32 v = g::rd32(kSlotObject + 4 * g::r(g::S0));
      g::wr16(rec + ANCHOR_INDEX, u16(v));
      const s32 k = s16(u16(v));
      g::charge(8);
      // An index past the pool is no record: nothing to follow.
      if (object_pool::in_pool(k) && g::rds16(rec + OBJ_TRACK_FRAME) <= 0) {
        const u32 src = kPool + kRecordSize * u32(k);
        for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(src + OBJ_LOCAL_POS + 4 * i));
        for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * i, g::rd16(src + OBJ_LOCAL_ANGLES + 2 * i));
        g::charge(20);
      }
      if (!gx::call1(kAnchoredBlend, start + 0x290, rec)) return;  // the object step
    }
  }
  g::pc(start + 0x298);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D73CC, 800D7678) { slot_object(0x800D73CCu, player_record::kRecords + PR_FLAGS, 82); }
GUEST_ROUTINE(800D767C, 800D7924) {
  slot_object(0x800D767Cu, player_record::kRecords + player_record::kRecordSize + PR_FLAGS, 94);
}
