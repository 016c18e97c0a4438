// The track follower of a player side: a pool record that starts at the
// side's start pose, opens the side's track and, while the side's player
// record drives it, applies as many track steps as the player's step counter
// is ahead, hands its position to the side's hook, then ages and ends itself.
#include "guest/track_followers/track_followers.h"

using namespace track_followers;

namespace {

// The side slot, start tables, bank-number pointer and hook of side p.
u32 side(u32 base, u32 p, u32 stride) { return base + stride * p; }

// The pause test 2, the count's step 3; `share` more after it.
void count_life(u32 rec, int share) {
  g::charge(2);
  if (g::rds16(kPause) == 0) {
    g::wr16(rec + FOLLOWER_TIMER, u16(g::rd16(rec + FOLLOWER_TIMER) + 1));
    g::charge(3);
  } else {
    gx::skips(3);  // paused: the count
  }
  g::charge(share);
}
constexpr int kLifeWords = 5;

// The description gives the addresses of the parts: the entry and the
// set-up up to its track step, 0x80043AE4-0x80043C58; the set-up's track
// step, 0x80043C5C-0x80044084; the state's store, 0x80044088-0x8004408C;
// the per-call control up to the loop's step, 0x80044090-0x80044134; the
// loop's track step, 0x80044138-0x80044564; the rest of the control,
// 0x80044568-0x80044630; the read-back, 0x80044634-0x80044ABC; the
// epilogue, 0x80044AC0-0x80044B24. Inside a part the split of its words
// between the steps is an estimate, laid in the steps' order, and the calls
// stand where it puts them; the rest of the control's steps hold its 21
// words that no step names as their shares, in proportion, and the
// read-back's angles take its 61 beyond their own with the projections.
constexpr int kHead = 22;
constexpr step_sites kFirstSites = {.start = 0x80043C5Cu, .mirror_words = 0, .eval_words = 12, .matrix_words = 97};
constexpr step_sites kLoopSites = {.start = 0x80044138u, .mirror_words = 0, .eval_words = 12, .matrix_words = 98};
// The first call's words: the start pose 24, the matrix's call 6, the bank
// number 8, a bank past the table 8, or the open 6, its call 6, the set-up
// 14, the first step and the state 2.
constexpr int kStartWords = 24 + 6 + 8;
constexpr int kNoBank = 8, kOpenHead = 6 + 6 + 14, kOpenTail = 2;
int first_call_words() { return kStartWords + kNoBank + kOpenHead + track_step_words(kFirstSites) + kOpenTail; }
// A loop pass: the test 4, the counters 12, the step, the branch back 8 and
// its share 7.
constexpr int kLoopTest = 4, kLoopCounters = 12, kLoopBack = 8 + 7;
int pass_words() { return kLoopTest + kLoopCounters + track_step_words(kLoopSites) + kLoopBack; }
// The side's ways: the player's state 6, then its path (5, the loop, the
// hook's test 5 and its share 3, its call 5 and its share 2) or not (the
// count and its share 4, the test 3 and its share 2, the release 4 and its
// share 3); the read-back (24, the angles, 6) and the epilogue's 24.
constexpr int kPathHead = 5, kHookTest = 5 + 3, kHookCall = 3 + 2 + 2, kNoPathTest = 3 + 2, kNoPathRelease = 4 + 3;
constexpr int kCountShare = 4;
int path_words() { return kPathHead + pass_words() + kHookTest + kHookCall; }
constexpr int kNoPathWords = kLifeWords + kCountShare + kNoPathTest + kNoPathRelease;
constexpr int kBackCopies = 24, kAngleCopies = 6, kEpilogue = 24, kReadBackExtra = 61;
static_assert(kBackCopies + kAngleCopies + 200 + kReadBackExtra == gx::words(0x80044634u, 0x80044ABCu));
// The side gone: the store 1, the count, the test 3, the release 2.
constexpr int kGoneRelease = 2;

}  // namespace

// The handler: a0 = the record, a1 = the side. The first call sets the
// record up and applies the track's frame 1; every call then follows the
// side's player record and reads the orientation back.
GUEST_ROUTINE(80043AE4, 80044B24) {
  const u32 rec = g::r(g::A0);
  const u32 p = g::r(g::A1);
  gx::frame fr(128, 0x60);
  const step_locals loc{fr.sp() + 0x10, fr.sp() + 0x1C, fr.sp() + 0x24};
  g::wr16(rec + OBJ_DRAW_FLAGS, g::rd16(rec + OBJ_DRAW_FLAGS) | 0x1000);
  g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) & 0xFFF9);
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(kHead);
  const u32 slot = side(kSlotObject, p, 4);

  if (g::rds16(rec + FOLLOWER_READY) == 0) {
    g::wr16(rec + FOLLOWER_READY, 1);
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(side(kSlotStart, p, 12) + 4 * i));
    for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * i, g::rd16(side(kSideAngles, p, 6) + 2 * i));
    g::charge(kStartWords - 6 - 8);
    if (!gx::call4(kRotYXZ, 0x80043BACu, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                   u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                   rec + OBJ_LOCAL_MATRIX))
      return;
    g::wr16(rec + OBJ_TRACK_FRAME, 0);
    const u32 n = g::rd32(g::rd32(side(kSideBank, p, 4))) & 0x3FFu;
    g::charge(8);
    if (n >= u32(kBanks)) {
      g::wr16(rec + OBJ_TRACK_STATE, 0);
      g::wr16(rec + OBJ_TRACK_STATE + 2, 0);
      g::wr16(rec + OBJ_FRAME_COUNT, 0);
      g::wr32(slot, 0xFFFFFFFFu);
      g::wr16(rec + OBJ_FRAME_STATE, 0);
      g::charge(kNoBank);
      gx::skips(kOpenHead + track_step_words(kFirstSites) + kOpenTail);  // no bank: the open and the first step
    } else {
      gx::skips(kNoBank);  // the bank past the table
      const u32 bank = g::rd32(kBankTableA + 8 * n);
      g::wr32(rec + OBJ_TRACK_BANK, bank);
      g::charge(6);
      if (!gx::call4(kTrackOpen, 0x80043C1Cu, bank, u32(s32(g::rds16(rec + OBJ_TRACK_ENTRY))), rec + OBJ_TRACK_STATE,
                     rec + OBJ_FRAME_COUNT))
        return;
      const fs scale = g::rdf(kFollowerScale);
      for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, scale);
      for (u32 i = 0; i < 4; ++i) g::wr16(rec + OBJ_TURN_STEP + 2 * i, 0);
      g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
      g::wr32(slot, u32(s32(g::rds16(rec + REC_INDEX))));
      g::wr16(rec + OBJ_PART_CONTROL, 0);
      g::wr16(rec + OBJ_TRACK_FRAME, 1);
      g::charge(14);
      if (!track_step(rec, 1, g::rdf(kFollowerK0), false, loc, kFirstSites)) return;
      g::pc(0x80044088u);
      g::wr16(rec + OBJ_FRAME_STATE, 1);
      g::charge(kOpenTail);
    }
  } else {
    gx::skips(first_call_words());  // set up already: the first call's steps
  }

  // Per-call control.
  g::pc(0x80044090u);
  g::charge(4);
  if (g::rds32(slot) < 0) {
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::charge(1);
    count_life(rec, 0);
    g::charge(3);
    if (g::rds16(rec + FOLLOWER_TIMER) >= 201) {
      g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) | 0x8000);
      g::charge(kGoneRelease);
    } else {
      gx::skips(kGoneRelease);  // the release
    }
    // The player's ways and the read-back left out; the epilogue.
    gx::skips(6 + path_words() + kNoPathWords + kBackCopies + read_angles_words(kReadBackExtra) + kAngleCopies);
    g::charge(kEpilogue);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(1 + kLifeWords + 3 + kGoneRelease);  // the side gone
  const u32 player = kRecords + player_record::kRecordSize * p;
  g::charge(6);
  if (g::rd32(player + PR_STATE) & kStatePathBit) {
    gx::skips(kNoPathWords);  // the count without a path
    g::wr16(rec + FOLLOWER_TIMER, 200);
    const fs k = g::rdf(kFollowerK);
    g::charge(kPathHead);
    const int pass = pass_words();
    for (;;) {
      g::charge(kLoopTest);
      if (!(g::rds16(rec + FOLLOWER_STEPS) < g::rds16(player + PR_WORK_HALF))) {
        gx::skips(pass - kLoopTest);  // the pass that leaves at its test
        break;
      }
      g::wr16(rec + FOLLOWER_STEPS, u16(g::rd16(rec + FOLLOWER_STEPS) + 1));
      g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
      if (s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1 < g::rds16(rec + OBJ_TRACK_FRAME)) g::wr16(rec + OBJ_TRACK_FRAME, 1);
      g::charge(kLoopCounters);
      if (!track_step(rec, g::rds16(rec + OBJ_TRACK_FRAME), k, false, loc, kLoopSites)) return;
      g::pc(0x80044568u);
      gx::loop_pass(kLoopBack, pass);
    }
    const u32 hook = g::rd32(side(kSlotRoutine, p, 4));
    g::charge(kHookTest);
    if (hook != 0) {
      g::r(g::A0, player);
      g::r(g::A1, player + PR_TARGET_POS);
      g::r(g::A2, rec + OBJ_LOCAL_POS);
      g::charge(3 + 2);
      g::pc(0x800445D8u);  // the jalr
      if (!g::call_ptr(hook)) return;
    } else {
      gx::skips(kHookCall);  // no hook
    }
  } else {
    gx::skips(path_words());  // no path: the steps and the hook
    count_life(rec, kCountShare);
    g::charge(kNoPathTest);
    if (g::rds16(rec + FOLLOWER_TIMER) >= 201) {
      g::wr32(slot, 0xFFFFFFFFu);
      g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) | 0x8000);
      g::charge(kNoPathRelease);
    } else {
      gx::skips(kNoPathRelease);  // the release
    }
  }

  // Orientation read-back: copies of the position and matrix, the angles
  // derived from the matrix, and their copies.
  g::pc(0x80044634u);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(kBackCopies);
  if (!read_angles(rec + OBJ_LOCAL_MATRIX, rec + OBJ_LOCAL_ANGLES, kFollowerAngles, 0x800446D4u, kReadBackExtra))
    return;
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  g::charge(kAngleCopies);
  g::pc(0x80044AC0u);  // the epilogue
  g::charge(kEpilogue);
  fr.pop();
  g::ret();
}

// The entry of the side that player record 0's kSecondSetBit names (the
// split of its words, and so the call's site, an estimate: the frame and the
// side's test 5, the ra reload and the load's slot 2).
GUEST_ROUTINE(80044B28, 80044B50) {
  gx::frame fr(24, 0x10);
  g::r(g::A1, (g::rd32(kRecords + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u);
  g::charge(5);
  if (!g::call(kFollower, 0x80044B3Cu)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// The same for player record 1's.
GUEST_ROUTINE(80044B54, 80044B7C) {
  gx::frame fr(24, 0x10);
  g::r(g::A1, (g::rd32(player_record::kRecord1 + PR_FLAGS) & player_record::kSecondSetBit) ? 1u : 0u);
  g::charge(5);
  if (!g::call(kFollower, 0x80044B68u)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}
