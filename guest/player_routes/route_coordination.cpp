// The two players' route coordination, once a frame on the cabinet that
// decides for both: branch decisions of finished nodes (the second record
// follows the first at a shared branch), advance requests, and the jump of
// both records once their jump-ready marks are complete. While linked, the
// second record's decisions go out as link commands instead.
#include "guest/player_routes/player_routes.h"

using namespace player_routes;

namespace {

u32 flags(u32 rec) { return g::rd32(rec + PR_FLAGS); }
void set_bits(u32 rec, u32 bits) { g::wr32(rec + PR_FLAGS, flags(rec) | bits); }
void clear_bits(u32 rec, u32 bits) { g::wr32(rec + PR_FLAGS, flags(rec) & ~bits); }

// The advance tests: a record advances from a finished node at its track's
// end when no advance is asked yet and no decision is open, either taking
// the alternative branch, or leaving without the other player, or together
// with the other record when neither leaves alone.
constexpr u32 kReady = kAtEndBit | kNodeDoneBit;
constexpr u32 kAdvanceTest = kReady | kTakeAltBit | kDecisionsOpenBit | kAdvanceBit;
constexpr u32 kAltReady = kReady | kTakeAltBit;
constexpr u32 kLeaveTest = kAdvanceTest | kMayLeaveBit;
constexpr u32 kLeaveReady = kReady | kMayLeaveBit;
static_assert(kAdvanceTest == 0x04390000u && kLeaveTest == 0x04B90000u);
// The jump needs both jump-ready marks, each in either record.
constexpr u32 kJumpMarks = kJumpReadyBit | kJumpPromptBit;

// Only the range is given: the words of each step are an estimate, and each
// estimate holds its share of the 73 words of the range that no step names
// (`est`: the step's own words and a share in proportion, rounded; the
// frame takes what the rounding leaves). The addresses follow from the
// estimates in the order the steps lie.
constexpr int est(int n) { return n + (n * 73 + 129) / 258; }

// A node's branch routine: the loads of the routine's address and the two
// arguments, then the call.
constexpr int kBranchLoads = est(6), kBranchCall = kBranchLoads + 2;
// Its answer's test and the take-branch bit's clear.
constexpr int kAnswer = est(2), kClear = est(3), kChoice = kAnswer + kClear;

// A node's branch routine for `rec` against `other` from `at`; v0 in *chosen.
bool branch_routine(u32 rec, u32 other, u32 at, bool* chosen) {
  g::pc(at);
  const u32 routine = g::rd32(g::rd32(g::rd32(rec + PR_NODE) + NODE_BRANCH));
  g::r(g::A0, rec);
  g::r(g::A1, other);
  g::charge(kBranchLoads);
  g::pc(at + 4 * kBranchLoads);
  if (!g::call_ptr(routine)) return false;
  *chosen = g::r(g::V0) != 0;
  return true;
}

// The branch routine, and the take-branch bit of `rec` cleared when it does
// not choose the branch.
bool branch_or_clear(u32 rec, u32 other, u32 at) {
  bool chosen = false;
  if (!branch_routine(rec, other, at, &chosen)) return false;
  g::pc(at + 4 * kBranchCall);
  g::charge(kAnswer);
  if (!chosen) {
    clear_bits(rec, kTakeBranchBit);
    g::charge(kClear);
  } else {
    gx::skips(kClear);  // the branch bit's clear
  }
  return true;
}

bool send(u32 routine, u32 site) { return g::call(routine, site); }

// The steps' estimates, in the order they lie.
// The first record's decisions: their test, the open bit's clear and the
// alternative's test, the other's test and a side each, the branch's test,
// the branch routine and its answer.
constexpr int kFirstTest = est(4), kFirstClear = est(8), kOtherTest = est(2), kSide = est(3);
constexpr int kAltSides = kOtherTest + 2 * kSide, kBranchTest = est(3);
constexpr int kFirst = kFirstTest + kFirstClear + kAltSides + kBranchTest + kBranchCall + kChoice;
// The second record's test and the link's.
constexpr int kSecondTest = est(5), kLinkTest = est(2);
// Unlinked: the alternative's test and its steps (the open bit's clear and
// the other's test, a side each), the branch's test, the shared branch's
// three tests, the first's decision's test and its steps (the open bit's
// clear and the test, a side each), or the open bit's clear, the branch
// routine and its answer; the last test and clear.
constexpr int kAltTest = est(4), kAltCommon = est(6), kAltSteps = kAltCommon + 2 * kSide;
constexpr int kSharedTest = est(4), kShared = 3 * kSharedTest, kDecidedTest = est(3);
constexpr int kDecidedCommon = est(6), kDecidedSide = est(2), kDecided = kDecidedCommon + 2 * kDecidedSide;
constexpr int kOpenClear = est(3), kOwnChoice = kOpenClear + kBranchCall + kChoice;
constexpr int kLastTest = est(3), kLastClear = est(4);
constexpr int kUnlinked =
    kAltTest + kAltSteps + kBranchTest + kShared + kDecidedTest + kDecided + kOwnChoice + kLastTest + kLastClear;
// Linked: the alternative's tests and its command, the branch's test, the
// shared branch's tests, the decision's test and command, or the branch
// routine and its command.
constexpr int kLinkedAlt = est(6);
constexpr int kLinked = kLinkedAlt + 2 + kBranchTest + kShared + kDecidedTest + 2 + kBranchCall + 2;
constexpr int kSecondBody = kLinkTest + kUnlinked + kLinked;
// The advance requests: each test and set, the second's link test and
// command; the pair's test.
constexpr int kAdvTest = est(5), kSet = est(3), kSecondLink = est(2), kSecondAdvance = kSecondLink + kSet + 2;
constexpr int kPairTest = est(8), kPair = kSet + kSecondAdvance;
constexpr int kAdvance = 2 * (kAdvTest + kSet + kAdvTest + kSecondAdvance) + kPairTest + kPair;
// The jump: the marks' test, the jump table's tests, the ids and marks, the
// link test, the second's mark, the command.
constexpr int kMarksTest = est(8), kTableTests = est(6), kIds = est(19), kJumpLink = est(2), kSecondMark = est(3);
constexpr int kJumpBody = kIds + kJumpLink + kSecondMark + 2;
constexpr int kJump = kMarksTest + kTableTests + kJumpBody;
constexpr int kEnd = est(4);
// The frame and the link word, with what the rounding leaves.
constexpr int kFrame = 333 - 2 - (kFirst + kSecondTest + kSecondBody + kAdvance + kJump + kEnd);
static_assert(kFrame >= 8 && kFrame <= 12, "the frame's share");

// Where the steps lie.
constexpr u32 at_word(int n) { return 0x80014260u + 4 * u32(n); }
constexpr int kFirstAt = kFrame;
constexpr u32 kFirstBranch = at_word(kFirstAt + kFirstTest + kFirstClear + kAltSides + kBranchTest);
constexpr int kUnlinkedAt = kFirstAt + kFirst + kSecondTest + kLinkTest;
constexpr u32 kUnlinkedBranch =
    at_word(kUnlinkedAt + kAltTest + kAltSteps + kBranchTest + kShared + kDecidedTest + kDecided + kOpenClear);
constexpr int kLinkedAt = kUnlinkedAt + kUnlinked;
constexpr u32 kLinkedAltSend = at_word(kLinkedAt + kLinkedAlt);
constexpr u32 kLinkedDecidedSend = at_word(kLinkedAt + kLinkedAlt + 2 + kBranchTest + kShared + kDecidedTest);
constexpr u32 kLinkedBranch = kLinkedDecidedSend + 8;
constexpr u32 kLinkedBranchSend = kLinkedBranch + 4 * kBranchCall;
constexpr int kAdvanceAt = kLinkedAt + kLinked;
constexpr u32 kAltAdvanceSend = at_word(kAdvanceAt + kAdvTest + kSet + kAdvTest + kSecondLink + kSet);
constexpr u32 kLeaveAdvanceSend = kAltAdvanceSend + 8 + 4 * (kAdvTest + kSet + kAdvTest + kSecondLink + kSet);
constexpr u32 kPairAdvanceSend = kLeaveAdvanceSend + 8 + 4 * (kPairTest + kSet + kSecondLink + kSet);
constexpr int kJumpAt = kAdvanceAt + kAdvance;
constexpr u32 kJumpSend = at_word(kJumpAt + kMarksTest + kTableTests + kIds + kJumpLink + kSecondMark);
static_assert(at_word(kJumpAt + kJump + kEnd) == 0x80014790u - 4, "the return ends the range");

}  // namespace

GUEST_ROUTINE(80014260, 80014790) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 a = g::r(g::A0), b = g::r(g::A1);
  g::r(g::S0, a);
  g::r(g::S1, b);
  const bool linked = g::rd32(kLinkTimeout) != 0;
  constexpr u32 kDoneOpen = u32(kNodeDoneBit) | u32(kDecisionsOpenBit);
  g::charge(kFrame);

  // The first record's decisions.
  g::charge(kFirstTest);
  if ((flags(a) & kDoneOpen) == kDoneOpen) {
    clear_bits(a, kDecisionsOpenBit);
    g::charge(kFirstClear);
    if (flags(a) & kTakeAltBit) {
      g::charge(kOtherTest);
      if (flags(b) & kAltTakenBit)
        clear_bits(a, kTakeAltBit | kAltTakenBit);  // the other has it
      else
        set_bits(a, kAltTakenBit);  // claimed
      g::charge(kSide);
      gx::skips(kSide);  // the other side
    } else {
      gx::skips(kAltSides);  // the alternative's sides
    }
    g::charge(kBranchTest);
    if (flags(a) & kTakeBranchBit) {
      if (!branch_or_clear(a, b, kFirstBranch)) return;
    } else {
      gx::skips(kBranchCall + kChoice);  // the branch routine
    }
  } else {
    gx::skips(kFirst - kFirstTest);  // the first record's decisions
  }

  // The second record's decisions.
  g::charge(kSecondTest);
  if ((flags(b) & kDoneOpen) == kDoneOpen) {
    const u32 pa = g::rd32(a + PR_NODE);
    // Both records at one branch: the first's node has a branch whose
    // routine is the second's.
    auto shared = [&]() {
      g::charge(kSharedTest);
      if (pa == 0xFFFFFFFFu) {
        gx::skips(2 * kSharedTest);  // the branch's tests
        return false;
      }
      const u32 br = g::rd32(pa + NODE_BRANCH);
      g::charge(kSharedTest);
      if (br == 0xFFFFFFFFu) {
        gx::skips(kSharedTest);  // the routines' test
        return false;
      }
      g::charge(kSharedTest);
      return g::rd32(br) == g::rd32(g::rd32(g::rd32(b + PR_NODE) + NODE_BRANCH));
    };
    auto a_decided = [&]() {
      g::charge(kDecidedTest);
      return (flags(a) & kDoneOpen) == kNodeDoneBit;
    };
    g::charge(kLinkTest);
    if (!linked) {
      gx::skips(kLinked);  // the linked steps
      g::charge(kAltTest);
      if (flags(b) & kTakeAltBit) {
        clear_bits(b, kDecisionsOpenBit);
        if (flags(a) & kAltTakenBit)
          clear_bits(b, kTakeAltBit | kAltTakenBit);
        else
          set_bits(b, kAltTakenBit);
        g::charge(kAltCommon + kSide);
        gx::skips(kSide);  // the other side
      } else {
        gx::skips(kAltSteps);  // the alternative's steps
      }
      g::charge(kBranchTest);
      if (flags(b) & kTakeBranchBit) {
        if (shared()) {
          gx::skips(kOwnChoice);  // its own branch routine
          if (a_decided()) {
            clear_bits(b, kDecisionsOpenBit);
            if (flags(a) & kTakeBranchBit)
              set_bits(b, kTakeBranchBit);
            else
              clear_bits(b, kTakeBranchBit);
            g::charge(kDecidedCommon + kDecidedSide);
            gx::skips(kDecidedSide);  // the other side
          } else {
            gx::skips(kDecided);  // the decision's steps
          }
        } else {
          gx::skips(kDecidedTest + kDecided);  // the first's decision
          clear_bits(b, kDecisionsOpenBit);
          g::charge(kOpenClear);
          if (!branch_or_clear(b, a, kUnlinkedBranch)) return;
        }
      } else {
        gx::skips(kShared + kDecidedTest + kDecided + kOwnChoice);  // the branch's steps
      }
      g::charge(kLastTest);
      if ((flags(b) & kTakeBranchBit) == 0) {
        clear_bits(b, kDecisionsOpenBit);
        g::charge(kLastClear);
      } else {
        gx::skips(kLastClear);  // the open bit's clear
      }
    } else {
      gx::skips(kUnlinked);  // the unlinked steps
      g::charge(kLinkedAlt);
      const bool alt = (flags(b) & kTakeAltBit) != 0 && (flags(a) & kAltTakenBit) == 0;
      if (!send(alt ? kSendAlt : kSendPlain, kLinkedAltSend)) return;
      g::charge(kBranchTest);
      if (flags(b) & kTakeBranchBit) {
        if (shared()) {
          gx::skips(kBranchCall + 2);  // its own branch routine and command
          if (a_decided()) {
            const bool br = (flags(a) & kTakeBranchBit) != 0;
            if (!send(br ? kSendBranch : kSendPlain, kLinkedDecidedSend)) return;
          } else {
            gx::skips(2);  // the decision's command
          }
        } else {
          gx::skips(kDecidedTest + 2);  // the first's decision and its command
          bool chosen = false;
          if (!branch_routine(b, a, kLinkedBranch, &chosen)) return;
          if (!send(chosen ? kSendBranch : kSendPlain, kLinkedBranchSend)) return;
        }
      } else {
        gx::skips(kShared + kDecidedTest + 2 + kBranchCall + 2);  // the branch's steps
      }
    }
  } else {
    gx::skips(kSecondBody);  // the second record's decisions
  }

  // Advance requests.
  g::charge(kAdvTest);
  if ((flags(a) & kAdvanceTest) == kAltReady) {
    set_bits(a, kAdvanceBit);
    g::charge(kSet);
  } else {
    gx::skips(kSet);  // the advance bit
  }
  // The second's advance bit (unless linked) and its command.
  auto second_advance = [&](u32 site) {
    g::charge(kSecondLink);
    if (!linked) {
      set_bits(b, kAdvanceBit);
      g::charge(kSet);
    } else {
      gx::skips(kSet);  // the second's advance bit
    }
    return send(kSendAdvance, site);
  };
  g::charge(kAdvTest);
  if ((flags(b) & kAdvanceTest) == kAltReady) {
    if (!second_advance(kAltAdvanceSend)) return;
  } else {
    gx::skips(kSecondAdvance);  // the second's advance
  }
  g::charge(kAdvTest);
  if ((flags(a) & kLeaveTest) == kLeaveReady) {
    set_bits(a, kAdvanceBit);
    g::charge(kSet);
  } else {
    gx::skips(kSet);  // the advance bit
  }
  g::charge(kAdvTest);
  if ((flags(b) & kLeaveTest) == kLeaveReady) {
    if (!second_advance(kLeaveAdvanceSend)) return;
  } else {
    gx::skips(kSecondAdvance);  // the second's advance
  }
  g::charge(kPairTest);
  if ((flags(a) & kLeaveTest) == kReady && (flags(b) & kLeaveTest) == kReady) {
    set_bits(a, kAdvanceBit);
    g::charge(kSet);
    if (!second_advance(kPairAdvanceSend)) return;
  } else {
    gx::skips(kPair);  // the pair's advance
  }

  // The jump of both records.
  const u32 marks = flags(a) | flags(b);
  g::charge(kMarksTest);
  if ((marks & kJumpMarks) == kJumpMarks) {
    const u32 jr = g::rd32(g::rd32(a + PR_NODE) + NODE_JUMP);
    g::charge(kTableTests);
    if (jr != 0xFFFFFFFFu && ((flags(a) | flags(b)) & kJumpBit) == 0) {
      const u16 id0 = g::rd16(g::rd32(jr)), id1 = g::rd16(g::rd32(jr + 4));
      const bool choice = (flags(a) & kPlayer1Bit) != 0;
      g::wr16(a + PR_JUMP_ID, choice ? id0 : id1);
      g::wr16(b + PR_JUMP_ID, choice ? id1 : id0);
      set_bits(a, kJumpBit);
      g::charge(kIds + kJumpLink);
      if (!linked) {
        set_bits(b, kJumpBit);
        g::charge(kSecondMark);
      } else {
        gx::skips(kSecondMark);  // the second's mark
      }
      if (!send(kSendJump, kJumpSend)) return;
    } else {
      gx::skips(kJumpBody);  // the jump's steps
    }
  } else {
    gx::skips(kTableTests + kJumpBody);  // the jump's steps
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(kEnd);
  fr.pop();
  g::ret();
}
