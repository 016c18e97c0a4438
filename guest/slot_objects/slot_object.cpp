// The player-slot object: on its first good call it fills its slot's start
// tables and creates the slot's multi-part object (of one of two types), then
// it follows the slot's current object record and runs the object step.
#include "guest/slot_objects/slot_objects.h"

using namespace slot_objects;

namespace {

// The split between the steps is an estimate: the guard's test 8 words, the
// slot's choice 6, the ready test and the record word's test 10, the start
// tables 34, the creation's call 4 and its answer's test 4, the walk's
// set-up 4 and its pass 11 (the flags 5, the count's test 3, the next
// index's test 3), the marks 6, the ready word's reading 3, the follow test
// 8 and the copy 20, the object step's call 3, the end 5; `rest` is the
// words of the range that no step names.
void slot_object(u32 start, u32 last, u32 slot_word, u32 type, int rest) {
  constexpr int kMade = 4 + 11 + 6, kFill = 34 + 4 + 4 + kMade, kReady = 10 + kFill + 3, kFollow = 20;
  constexpr int kGo = 8 + kFollow + 3, kBody = 6 + kReady + kGo;
  gx::frame fr(32, 24, gx::charged);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  // The end's words past the frame's reloads, up to the return: what of
  // its 5 the end has no room for is charged here with the rest.
  const int end = gx::words(start + 0x298, last - 8) - 3, early = rest + 5 - end;
  g::pc(start + 0x14);
  g::charge(8 + early);
  // The creation's call after the words before it (its site a plausible one).
  const u32 create = start + 0x14 + 4u * u32(8 + early + 6 + 10 + 34 + 2);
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
        if (!gx::call2(kCreateMultiPart, create, type, 0)) return;  // the slot's object
        g::pc(create + 8);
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
              gx::skips(3);  // the next index's test
              break;
            }
            r = object_pool::next_index(rr);
            // A link past the pool ends the walk as the end of the list does.
            const bool more = object_pool::in_pool(r);
            gx::pass_end(more, 11, 11);
            if (!more) break;
          }
          g::wr32(kSlotObject + 4 * g::r(g::S0), 0xFFFFFFFFu);
          g::wr16(g::r(g::S1) + SLOT_OBJECT_READY, 1);
          g::charge(6);
        } else {
          gx::skips(kMade);  // the walk and the marks
        }
      } else {
        gx::skips(kFill);  // the start tables and the creation
      }
      g::charge(3);
      go = g::rds16(g::r(g::S1) + SLOT_OBJECT_READY) != 0;
    } else {
      gx::skips(kReady);  // the ready block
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
        g::charge(kFollow);
      } else {
        gx::skips(kFollow);  // the copy
      }
      if (!gx::call1(kAnchoredBlend, start + 0x290, rec)) return;  // the object step
    } else {
      gx::skips(kGo);  // the follow and the object step
    }
  } else {
    gx::skips(kBody);  // the body
  }
  g::pc(start + 0x298);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(end);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D73CC, 800D7678) { slot_object(0x800D73CCu, 0x800D7678u, player_record::kRecords + PR_FLAGS, 82, 37); }
GUEST_ROUTINE(800D767C, 800D7924) {
  slot_object(0x800D767Cu, 0x800D7924u, player_record::kRecords + player_record::kRecordSize + PR_FLAGS, 94, 36);
}
