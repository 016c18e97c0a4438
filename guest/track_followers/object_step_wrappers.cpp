// Handlers that wrap the shared object routines. The large object's wrapper
// switches the object between two track banks around the per-frame object
// step, hands its pose and outgoing track over to its linked record and keeps
// the transition ratio; the linked object's wrapper resolves the id of the
// object it follows before its object routine runs.
#include "guest/track_followers/track_followers.h"

using namespace track_followers;

namespace {

s32 bank_length(u32 id) { return g::rds16(kBankTableA + 4 + 8 * id); }

s16 abs16(s16 v) { return s16(v < 0 ? -s32(v) : s32(v)); }

void copy_words(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
}
void copy_halves(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
}

// The words of the steps, by their stretches: the prologue 5, the pending
// switch's reset 24, the pause test 3, the release 24, the skip 5, the
// update 10, the bank swap 22, the branch on bit 1 73 (its head 8, the
// transition length 26, the switch's tests 28, the frame's 11), the
// hand-over 120, the large routine 10, the ratio's default 2, the
// transition's end 38, the epilogue 6. Where a step's decisions leave its
// words is an estimate, said at each step.
constexpr int kReset = 24, kRelease = 24, kSkip = 5, kUpdate = 10, kSwap = 22;
constexpr int kLength = 26, kTests = 28, kFrameTest = 11, kBranch = 8 + kLength + kTests + kFrameTest;
constexpr int kHandOver = 120, kLarge = 10, kDefault = 2, kEnd = 38;

// The hand-over: the linked record takes the pose, the frame and the
// outgoing bank's track; the record restarts at frame 1 on the new bank.
// Its 120 words: the copies 80, the bank's test 6, the track's opening 6
// and its call 6 or the closed track 6, the record's words 16 (the 16 after
// the call's given site).
bool hand_over(u32 rec, u32 link) {
  g::pc(0x80044E18u);
  g::wr16(link + FOLLOWER_TIMER, u16(-2));
  g::wr32(link + OBJ_STATE_FLAGS, g::rd32(link + OBJ_STATE_FLAGS) | OBJF_START_ACTION);
  copy_halves(rec + OBJ_DRAW_FLAGS, link + OBJ_DRAW_FLAGS, 1);
  copy_halves(rec + OBJ_TRACK_SELECT, link + OBJ_TRACK_SELECT, 1);
  copy_halves(rec + OBJ_TRACK_FRAME, link + OBJ_TRACK_FRAME, 1);
  copy_words(rec + OBJ_LOCAL_POS, link + OBJ_LOCAL_POS, 3);
  copy_halves(rec + OBJ_LOCAL_ANGLES, link + OBJ_LOCAL_ANGLES, 3);
  copy_halves(rec + OBJ_LOCAL_MATRIX, link + OBJ_LOCAL_MATRIX, 9);
  copy_words(rec + OBJ_WORLD_POS, link + OBJ_WORLD_POS, 3);
  copy_halves(rec + OBJ_WORLD_ANGLES, link + OBJ_WORLD_ANGLES, 3);
  copy_halves(rec + OBJ_WORLD_MATRIX, link + OBJ_WORLD_MATRIX, 9);
  g::charge(80);
  const u32 id = g::rd16(link + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
  g::charge(6);
  if (id < u32(kBanks)) {
    gx::skips(6);  // the closed track
    const u32 bank = g::rd32(kBankTableA + 8 * id);
    g::wr32(link + OBJ_TRACK_BANK, bank);
    g::charge(6);
    if (!gx::call4(kTrackOpen, 0x80044FB0u, bank, u32(s32(g::rds16(link + OBJ_TRACK_ENTRY)) - 128),
                   link + OBJ_TRACK_STATE, link + OBJ_FRAME_COUNT))
      return false;
    g::pc(0x80044FB8u);
  } else {
    gx::skips(6 + 6);  // the track's opening and its call
    g::wr16(link + OBJ_TRACK_STATE, 0);
    g::wr16(link + OBJ_TRACK_STATE + 2, 0);
    g::wr16(link + OBJ_FRAME_COUNT, u16(-100));
    g::wr16(link + OBJ_FRAME_STATE, 0);
    g::charge(6);
  }
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_START_ACTION);
  const u16 bank = u16((g::rd16(rec + OBJ_TRACK_SELECT) & 0xFC00) | (g::rd16(rec + FOLLOWER_SWITCH) & 0x3FFF));
  g::wr16(rec + OBJ_TRACK_SELECT, bank);
  g::wr16(rec + OBJ_TRACK_FRAME, 1);
  g::wr16(rec + FOLLOWER_SWITCH, u16(0x4000 | (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER)));
  g::charge(16);
  return true;
}

// What the steps before the large routine lead to.
enum next_step { TO_LARGE, TO_END, UNWOUND };

// The steps from the pause test to the hand-over.
next_step before_step(u32 rec) {
  // The pause test: a paused game goes on at the large routine.
  g::pc(0x80044BF4u);
  g::charge(3);
  if (g::rds16(kPause) != 0) {
    gx::skips(kRelease + kSkip + kUpdate + kSwap + kBranch + kHandOver);  // the steps up to the large routine
    return TO_LARGE;
  }

  // The release (its test 4, the partner's test 4 and flag 8, the own flag
  // and the jump to the end 8).
  g::pc(0x80044C00u);
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    const s32 partner = g::rds16(rec + OBJ_COMPANION);
    g::charge(4);
    if (object_pool::in_pool(partner)) {
      g::wr16(pool_record(partner) + REC_FLAGS, g::rd16(pool_record(partner) + REC_FLAGS) | 0x8000);
      g::charge(8);
    } else {
      gx::skips(8);  // the partner's flag
    }
    g::wr16(rec + REC_FLAGS, g::rd16(rec + REC_FLAGS) | 0x8000);
    g::charge(8);
    gx::skips(kSkip + kUpdate + kSwap + kBranch + kHandOver + kLarge + kDefault + kEnd);  // all up to the end
    return TO_END;
  }
  gx::skips(kRelease - 4);  // the release

  // The skip (its test 3, the clear and the jump 2).
  g::pc(0x80044C60u);
  g::charge(3);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(2);
    gx::skips(kUpdate + kSwap + kBranch + kHandOver + kLarge + kDefault + kEnd);  // all up to the end
    return TO_END;
  }
  gx::skips(2);  // the clear

  // The update (its test 3, the call with a0 in its delay slot, the frame's
  // sign 5).
  g::pc(0x80044C74u);
  g::charge(3);
  if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
    if (!gx::call_args(kObjectUpdate, 0x80044C80u, 0, rec + OBJ_STATE_FLAGS)) return UNWOUND;
    g::pc(0x80044C88u);
  } else {
    gx::skips(2);  // the update's call
  }
  g::wr16(rec + OBJ_TRACK_FRAME, u16(abs16(g::rds16(rec + OBJ_TRACK_FRAME))));
  g::charge(5);

  // Bank swap: the two bank ids change places and the switch is pending
  // (three tests 4 each, the swap 10).
  g::pc(0x80044C9Cu);
  {
    const u32 fw = g::rd32(rec + OBJ_STATE_FLAGS);
    const u16 w = g::rd16(rec + FOLLOWER_SWITCH);
    g::charge(4);
    if ((fw & 0x80000002u) != 2u) {
      gx::skips(4 + 4 + 10);  // the other tests, the swap
    } else if (g::charge(4), (w & 0xC000) != 0) {
      gx::skips(4 + 10);  // the last test, the swap
    } else if (g::charge(4), (w & 0x3FFF) == 0) {
      gx::skips(10);  // the swap
    } else {
      const u16 b = g::rd16(rec + OBJ_TRACK_SELECT);
      g::wr16(rec + FOLLOWER_SWITCH, u16(0x8000 | (b & 0x3FF)));
      g::wr16(rec + OBJ_TRACK_SELECT, u16((b & 0xFC00) | (w & 0x3FF)));
      g::charge(10);
    }
  }

  // The branch on bit 1: its head 8.
  g::pc(0x80044CF4u);
  const u32 fw = g::rd32(rec + OBJ_STATE_FLAGS);
  const u16 w = g::rd16(rec + FOLLOWER_SWITCH);
  g::charge(8);
  bool handover = false;
  if (fw & 2u) {
    gx::skips(kFrameTest);  // the frame's test
    if (w & 0x8000) {
      // The transition length: half the outgoing length, at most 30, and
      // below the incoming length (22 words and a store of 2 for each
      // bound taken).
      gx::skips(kTests);  // the switch's tests
      s32 n = bank_length(g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER) / 2;
      g::charge(11);
      if (n >= 31) {
        n = 30;
        g::charge(2);
      } else {
        gx::skips(2);  // the first bound
      }
      const s32 m = bank_length(g::rd16(rec + FOLLOWER_SWITCH) & 0x3FFFu) - 1;
      g::charge(11);
      if (m < n) {
        n = m;
        g::charge(2);
      } else {
        gx::skips(2);  // the second bound
      }
      g::wr16(rec + TRANSITION_SPAN, u16(n));
      gx::skips(kHandOver);  // the hand-over
      return TO_LARGE;
    }
    // The switch's tests (three tests 4 each, the clears and the jump 6,
    // the linked frame's test 10).
    gx::skips(kLength);  // the transition length
    g::charge(4);
    bool clear = !(fw & 0x80000000u);
    if (!clear) clear = (g::charge(4), !(w & 0x4000));
    if (!clear) clear = (g::charge(4), (w & 0x3FFF) == 0);
    if (clear) {
      const int tested = !(fw & 0x80000000u) ? 4 : !(w & 0x4000) ? 8 : 12;
      gx::skips(12 - tested + 10);  // the tests left, the linked frame's test
      g::wr16(rec + TRANSITION_SPAN, u16(-1));
      g::wr16(rec + FOLLOWER_SWITCH, 0);
      g::charge(6);
      gx::skips(kHandOver);  // the hand-over
      return TO_LARGE;
    }
    gx::skips(6);  // the clears
    // A record without a linked record (an index outside the pool names
    // none) has nobody to hand over to.
    const s32 li = g::rds16(rec + ANCHOR_INDEX);
    g::charge(10);
    handover = object_pool::in_pool(li) && g::rds16(pool_record(li) + OBJ_TRACK_FRAME) < 0;
  } else {
    // The frame's test 7 and the pending bit's 4.
    gx::skips(kLength + kTests);  // the cases of bit 1
    const s32 lim = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - s32(g::rds16(rec + TRANSITION_SPAN));
    g::charge(7);
    if (g::rds16(rec + OBJ_TRACK_FRAME) < lim) {
      gx::skips(4);  // the pending bit's test
    } else {
      g::charge(4);
      handover = (w & 0x8000) && object_pool::in_pool(g::rds16(rec + ANCHOR_INDEX));
    }
  }
  if (!handover) {
    gx::skips(kHandOver);  // the hand-over
    return TO_LARGE;
  }
  return hand_over(rec, pool_record(g::rds16(rec + ANCHOR_INDEX))) ? TO_LARGE : UNWOUND;
}

}  // namespace

GUEST_ROUTINE(80044B80, 800450D4) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 0x18);
  // The prologue 5 and the pending switch's reset: its test 6, its stores
  // 16, the pose mode's 2.
  g::charge(5);
  g::pc(0x80044B94u);
  g::charge(6);
  if ((g::rd16(rec + FOLLOWER_SWITCH) & 0x8000) && g::rds16(rec + OBJ_TRACK_FRAME) > 0) {
    g::wr16(rec + OBJ_TRACK_FRAME, u16(-g::rds16(rec + OBJ_TRACK_FRAME)));
    const fs scale = g::rdf(kSwitchScale);
    for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, scale);
    for (u32 i = 0; i < 4; ++i) g::wr16(rec + OBJ_TURN_STEP + 2 * i, 0);
    g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
    g::wr16(rec + OBJ_PART_CONTROL, 0);
    g::charge(16);
    if (g::rd16(rec + OBJ_DRAW_FLAGS) & 0x2000) {
      g::wr16(rec + OBJ_PART_CONTROL, 2);
      g::charge(2);
    } else {
      gx::skips(2);  // the pose mode's store
    }
  } else {
    gx::skips(kReset - 6);  // the reset's stores
  }
  const next_step next = before_step(rec);
  if (next == UNWOUND) return;
  if (next == TO_LARGE) {
    // The large routine, with the update word hidden from it.
    g::pc(0x80044FF8u);
    g::wr16(rec + OBJ_TRACK_FRAME, u16(abs16(g::rds16(rec + OBJ_TRACK_FRAME))));
    const u32 due = g::rd32(rec + REC_DESCRIPTOR);
    g::wr32(rec + REC_DESCRIPTOR, 0);
    g::charge(6);
    if (!gx::call_args(kObjectStep, 0x80045014u, 1, rec)) return;
    g::pc(0x8004501Cu);
    g::wr32(rec + REC_DESCRIPTOR, due);
    g::wrf(rec + ANCHOR_WEIGHT, g::rdf(kRatioDefault));
    g::charge(1 + kDefault);

    // The end of a transition, and its ratio: the switch's tests 6; the
    // ratio phase's test 6, its end 4 or the ratio 8 and the switch's clear
    // 2; the other case's test 3 and its clear 3. The steps hold the 6
    // words of the stretch that no step names as their shares, in
    // proportion: the switch's tests, the phase's test, the end and the
    // other case's test 1 each, the ratio 2.
    constexpr int kOther = 3 + 1 + 3, kEnd = 4 + 1, kRatio = 8 + 2;
    g::pc(0x80045028u);
    const u16 w = g::rd16(rec + FOLLOWER_SWITCH);
    g::charge(6 + 1);
    if ((w & 0x4000) || (w == 0 && g::rds16(rec + TRANSITION_SPAN) > 0)) {
      gx::skips(kOther);  // the other case
      g::charge(6 + 1);
      if (g::rd16(rec + OBJ_TRACK_STATE) == 0 || g::rds16(rec + OBJ_TRACK_FRAME) >= g::rds16(rec + TRANSITION_SPAN)) {
        g::wr16(rec + FOLLOWER_SWITCH, 0);
        g::wr16(rec + TRANSITION_SPAN, u16(-2));
        g::charge(kEnd);
        gx::skips(kRatio + 2);  // the ratio
      } else {
        gx::skips(kEnd);  // the end
        const fs t0 = fs::cvt(g::rds16(rec + OBJ_TRACK_FRAME));
        g::wrf(rec + ANCHOR_WEIGHT, t0 / fs::cvt(g::rds16(rec + TRANSITION_SPAN)));
        g::charge(kRatio);
        if (g::rds16(rec + OBJ_TRACK_FRAME) >= 5) {
          g::wr16(rec + FOLLOWER_SWITCH, 0);
          g::charge(2);
        } else {
          gx::skips(2);  // the switch's clear
        }
      }
    } else {
      gx::skips(6 + 1 + kEnd + kRatio + 2);  // the ratio phase
      g::charge(3 + 1);
      if (!(g::rd16(rec + FOLLOWER_SWITCH) & 0x8000)) {
        g::wr16(rec + FOLLOWER_SWITCH, 0);
        g::charge(3);
      } else {
        gx::skips(3);  // the switch's clear
      }
    }
  }
  g::pc(0x800450C0u);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Each frame the linked-record index is resolved from the object id at +176
// before the object routine runs; bit 26 of the flag word then sets the
// display marker and clears a call state of 2.
GUEST_ROUTINE(80043A64, 80043AE0) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 0x14);
  g::charge(4);  // the prologue (0x80043A64-0x80043A70)
  g::pc(0x80043A74u);
  // The link index (0x80043A74-0x80043A9C, 11 words) and the markers
  // (0x80043AA8-0x80043ACC, 10 words): where their decisions leave them is
  // an estimate: each test 4 words, the lookup 5 with its call, the -1 store
  // 2; the marker 2, the call state's test 3 and its store 1.
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & 0xA00000u) {
    if (!gx::call_args(kFindObject, 0x80043A8Cu, 1, u32(s32(g::rds16(rec + TRACK_ANCHOR_ID))))) return;
    g::pc(0x80043A94u);
    g::wr16(rec + ANCHOR_INDEX, u16(g::r(g::V0)));
    g::charge(2);
    gx::skips(2);  // the -1 store
  } else {
    g::wr16(rec + ANCHOR_INDEX, 0xFFFF);
    g::charge(2);
    gx::skips(5);  // the lookup
  }
  // The per-object routine (0x80043AA0-0x80043AA4): a0 := s0 in the slot.
  if (!gx::call1_in_slot(kAnchoredBlend, 0x80043AA0u, rec)) return;
  g::pc(0x80043AA8u);
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & 0x4000000u) {
    g::wr16(rec + OBJ_DRAW_SELECT, u16(-2));
    g::charge(5);
    if (g::rds16(rec + OBJ_FRAME_STATE) == 2) {
      g::wr16(rec + OBJ_FRAME_STATE, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the call state's store
    }
  } else {
    gx::skips(6);  // the markers
  }
  g::pc(0x80043AD0u);
  g::charge(3);  // the epilogue (0x80043AD0-0x80043AE0) but its return's pair
  fr.pop();
  g::ret();
}
