// The slot-started followers: the first run fills the player slot's start
// data and creates the object (hidden from the id lookup); every run then
// follows the slot's registered record while the own frame is 0 or below and
// runs the object routine.
#include "guest/slot_followers/slot_followers.h"

using namespace slot_followers;

namespace {

struct twin {
  u32 slot_word;   // the player word whose bit 1 gives the slot
  u32 type;        // object type created
  u32 base;        // first instruction
  int gate_words;  // the frame with the gate: the one step where the twins' words differ
};

// The words of the steps are estimates (the description gives only the
// range): the frame with the gate 10 (9 in the second twin), the slot and
// the player word 9, the started and frozen tests 5 each, the slot's fill
// 48, the creation's moves 3 and its test 5, a marking pass 19 (the marks
// 13, the next index's load and test 5, the branch back 1), the slot's
// clear and the started mark 9, the second started test 5, the follow 13,
// the copy 25, the object routine's move 2, the close 8. Each step holds
// its share of the 62 (61) words of the range that no step names, in
// proportion to its own words; the places are laid out from these words.
constexpr int kSlot = 9, kStartedTest = 5, kFrozenTest = 5, kFill = 48, kCreateMoves = 3, kCreateTest = 5;
constexpr int kMarks = 13, kNext = 5, kBranchBack = 1, kMarkPass = kMarks + kNext + kBranchBack;
constexpr int kStartedMark = 9, kSecondTest = 5, kFollow = 13, kCopy = 25, kRoutineMove = 2, kClose = 8;
constexpr int kFollowWords = kFollow + kCopy + kRoutineMove + 2;
constexpr int kSetUpWords = kFill + kCreateMoves + 2 + kCreateTest + kMarkPass + kStartedMark;

void follower(const twin& t) {
  // The places, in words from the start.
  const int fill_at = t.gate_words + kSlot + kStartedTest + kFrozenTest;
  const int create_at = fill_at + kFill + kCreateMoves;
  const int follow_at = fill_at + kSetUpWords + kSecondTest;
  const int routine_at = follow_at + kFollow + kCopy + kRoutineMove;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(t.gate_words);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & (OBJF_FLAG_GUARD | OBJF_SHARED)) !=
      0) {  // a shared object (or one asked to be)
    const u32 p = (g::rd32(t.slot_word) & kSecondSetBit) ? 1u : 0u;
    g::r(g::S1, p);
    const u32 w = g::rd32(player_record::record(p) + PR_FLAGS);
    g::charge(kSlot + kStartedTest);
    const bool started = g::rds16(rec + SLOT_FOLLOWER_STARTED) != 0;
    if (!started) g::charge(kFrozenTest);
    if (started) {
      gx::skips(kFrozenTest + kSetUpWords);  // the frozen test, the set-up
    } else if ((w & kFrozenBit) != 0) {
      gx::skips(kSetUpWords);  // the set-up
    } else {
      g::pc(t.base + 4u * u32(fill_at));
      const u32 block = (w & kPlayer1Bit) ? kStartBlockA : kStartBlockB;
      g::wr32(kSideBank + 4 * p, block + kTrackDataOffset);
      for (u32 i = 0; i < 3; ++i) g::wr32(kSlotStart + 12 * p + 4 * i, g::rd32(block + 4 * i));
      for (u32 i = 0; i < 3; ++i) g::wr16(kSideAngles + 6 * p + 2 * i, g::rd16(block + 12 + 4 * i + 2));
      g::wr32(kSlotRoutine + 4 * p, kPlaceHook);
      g::charge(kFill + kCreateMoves - 2);
      if (!gx::call2(kCreateMultiPart, t.base + 4u * u32(create_at), t.type, 0)) return;
      const s32 first = s16(g::r(g::V0));
      g::charge(kCreateTest);
      if (object_pool::in_pool(first)) {
        // Mark the object's records: bit 14 set, bit 0 cleared.
        s32 n = g::rds16(object_pool::record(first) + OBJ_PART_COUNT);
        s32 r = first;
        for (;;) {
          const u32 a = object_pool::record(r);
          g::wr16(a + object_pool::REC_FLAGS, u16((g::rd16(a + object_pool::REC_FLAGS) | 0x4000u) & ~1u));
          --n;
          g::charge(kMarks);
          if (n <= 0) {
            gx::pass_end(false, 0, kMarkPass);
            gx::skips(kNext + kBranchBack);  // the next index and the branch back
            break;
          }
          r = object_pool::next_index(a);
          if (!object_pool::in_pool(r)) {  // end of the list (or no record)
            gx::pass_end(false, kNext, kMarkPass);
            gx::skips(kBranchBack);  // the branch back
            break;
          }
          gx::loop_pass(kNext + kBranchBack, kMarkPass);
        }
        g::wr32(kSlotObject + 4 * p, u32(-1));
        g::wr16(rec + SLOT_FOLLOWER_STARTED, 1);
        g::charge(kStartedMark);
      } else {
        gx::skips(kMarkPass + kStartedMark);  // the marks, the slot's clear and the started mark
      }
    }
    g::charge(kSecondTest);
    if (g::rds16(rec + SLOT_FOLLOWER_STARTED) != 0) {
      g::pc(t.base + 4u * u32(follow_at));
      const s32 i = g::rds16(kSlotObject + 4 * p + 2);
      g::wr16(rec + ANCHOR_INDEX, u16(i));
      g::charge(kFollow);
      if (object_pool::in_pool(i) && g::rds16(rec + OBJ_TRACK_FRAME) <= 0) {
        const u32 src = object_pool::record(i);
        for (u32 k = 0; k < 3; ++k) g::wr32(rec + OBJ_LOCAL_POS + 4 * k, g::rd32(src + OBJ_LOCAL_POS + 4 * k));
        for (u32 k = 0; k < 3; ++k) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * k, g::rd16(src + OBJ_LOCAL_ANGLES + 2 * k));
        g::charge(kCopy);
      } else {
        gx::skips(kCopy);  // the copy
      }
      g::charge(kRoutineMove - 1);
      if (!gx::call1(kAnchoredBlend, t.base + 4u * u32(routine_at), rec)) return;
    } else {
      gx::skips(kFollowWords);  // the follow and the object routine
    }
  } else {
    gx::skips(kSlot + kStartedTest + kFrozenTest + kSetUpWords + kSecondTest + kFollowWords);  // the whole run
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(kClose);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = the follower record.
GUEST_ROUTINE(800E4248, 800E44F4) { follower({player_record::kFlags0, 82, 0x800E4248u, 10}); }
GUEST_ROUTINE(800E44F8, 800E47A0) { follower({player_record::kFlags1, 94, 0x800E44F8u, 9}); }

// The place hook: a2[0..2] = a1[0..2], then a2[1] = 0.
GUEST_ROUTINE(800E5088, 800E50A4) {
  const u32 src = g::r(g::A1), dst = g::r(g::A2);
  for (u32 i = 0; i < 3; ++i) g::wr32(dst + 4 * i, g::rd32(src + 4 * i));
  g::wr32(dst + 4, 0);
  g::charge(8);
  g::ret();
}
