// The slot-started followers: the first run fills the player slot's start
// data and creates the object (hidden from the id lookup); every run then
// follows the slot's registered record while the own frame is 0 or below and
// runs the object routine.
#include "guest/slot_followers/slot_followers.h"

using namespace slot_followers;

namespace {

struct twin {
  u32 slot_word;  // the player word whose bit 1 gives the slot
  u32 type;       // object type created
  u32 base;       // first instruction
  int extra;      // words of the range past the steps' estimates, charged with the slot's fill
};

// The words of the steps are estimates (the description gives only the
// range): the frame with the gate 6, the slot and the player word 6, the
// started and frozen tests 3 each, the slot's fill 30, the creation's call 4
// and its test 3, a marking pass 12 (the marks 8, the next index's load and
// test 3, the branch back 1), the slot's clear and the started mark 6, the
// second started test 3, the follow 8, the copy 16, the object routine's
// call 3, the close 5; the words of the range past them (`extra`) are
// charged with the slot's fill.
constexpr int kMarkPass = 12, kFollowWords = 8 + 16 + 3;
int setup_words(const twin& t) { return 30 + t.extra + 4 + 3 + kMarkPass + 6; }

void follower(const twin& t) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(6);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & (OBJF_FLAG_GUARD | OBJF_SHARED)) !=
      0) {  // a shared object (or one asked to be)
    const u32 p = (g::rd32(t.slot_word) & kSecondSetBit) ? 1u : 0u;
    g::r(g::S1, p);
    const u32 w = g::rd32(player_record::record(p) + PR_FLAGS);
    g::charge(6 + 3);
    const bool started = g::rds16(rec + SLOT_FOLLOWER_STARTED) != 0;
    if (!started) g::charge(3);
    if (started) {
      gx::skips(3 + setup_words(t));  // the frozen test, the set-up
    } else if ((w & kFrozenBit) != 0) {
      gx::skips(setup_words(t));  // the set-up
    } else {
      g::pc(t.base + 0x60);
      const u32 block = (w & kPlayer1Bit) ? kStartBlockA : kStartBlockB;
      g::wr32(kSideBank + 4 * p, block + kTrackDataOffset);
      for (u32 i = 0; i < 3; ++i) g::wr32(kSlotStart + 12 * p + 4 * i, g::rd32(block + 4 * i));
      for (u32 i = 0; i < 3; ++i) g::wr16(kSideAngles + 6 * p + 2 * i, g::rd16(block + 12 + 4 * i + 2));
      g::wr32(kSlotRoutine + 4 * p, kPlaceHook);
      g::charge(30 + t.extra);
      if (!gx::call2(kCreateMultiPart, t.base + 0x100, t.type, 0)) return;
      const s32 first = s16(g::r(g::V0));
      g::charge(3);
      if (object_pool::in_pool(first)) {
        // Mark the object's records: bit 14 set, bit 0 cleared.
        s32 n = g::rds16(object_pool::record(first) + OBJ_PART_COUNT);
        s32 r = first;
        for (;;) {
          const u32 a = object_pool::record(r);
          g::wr16(a + object_pool::REC_FLAGS, u16((g::rd16(a + object_pool::REC_FLAGS) | 0x4000u) & ~1u));
          --n;
          g::charge(8);
          if (n <= 0) {
            gx::pass_end(false, 0, kMarkPass);
            gx::skips(4);  // the next index and the branch back
            break;
          }
          r = object_pool::next_index(a);
          if (!object_pool::in_pool(r)) {  // end of the list (or no record)
            gx::pass_end(false, 3, kMarkPass);
            gx::skips(1);  // the branch back
            break;
          }
          gx::loop_pass(4, kMarkPass);
        }
        g::wr32(kSlotObject + 4 * p, u32(-1));
        g::wr16(rec + SLOT_FOLLOWER_STARTED, 1);
        g::charge(6);
      } else {
        gx::skips(kMarkPass + 6);  // the marks, the slot's clear and the started mark
      }
    }
    g::charge(3);
    if (g::rds16(rec + SLOT_FOLLOWER_STARTED) != 0) {
      g::pc(t.base + 0x1E0);
      const s32 i = g::rds16(kSlotObject + 4 * p + 2);
      g::wr16(rec + ANCHOR_INDEX, u16(i));
      g::charge(8);
      if (object_pool::in_pool(i) && g::rds16(rec + OBJ_TRACK_FRAME) <= 0) {
        const u32 src = object_pool::record(i);
        for (u32 k = 0; k < 3; ++k) g::wr32(rec + OBJ_LOCAL_POS + 4 * k, g::rd32(src + OBJ_LOCAL_POS + 4 * k));
        for (u32 k = 0; k < 3; ++k) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * k, g::rd16(src + OBJ_LOCAL_ANGLES + 2 * k));
        g::charge(16);
      } else {
        gx::skips(16);  // the copy
      }
      if (!gx::call1(kAnchoredBlend, t.base + 0x290, rec)) return;
    } else {
      gx::skips(kFollowWords);  // the follow and the object routine
    }
  } else {
    gx::skips(6 + 3 + 3 + setup_words(t) + 3 + kFollowWords);  // the whole run
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(5);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = the follower record.
GUEST_ROUTINE(800E4248, 800E44F4) { follower({player_record::kFlags0, 82, 0x800E4248u, 62}); }
GUEST_ROUTINE(800E44F8, 800E47A0) { follower({player_record::kFlags1, 94, 0x800E44F8u, 61}); }

// The place hook: a2[0..2] = a1[0..2], then a2[1] = 0.
GUEST_ROUTINE(800E5088, 800E50A4) {
  const u32 src = g::r(g::A1), dst = g::r(g::A2);
  for (u32 i = 0; i < 3; ++i) g::wr32(dst + 4 * i, g::rd32(src + 4 * i));
  g::wr32(dst + 4, 0);
  g::charge(8);
  g::ret();
}
