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

// A node's branch routine for `rec` against `other`; v0 in *chosen.
bool branch_routine(u32 rec, u32 other, u32 at, bool* chosen) {
  g::pc(at);
  const u32 routine = g::rd32(g::rd32(g::rd32(rec + PR_NODE) + NODE_BRANCH));
  g::r(g::A0, rec);
  g::r(g::A1, other);
  g::charge(6);
  g::pc(at + 0x10);
  if (!g::call_ptr(routine)) return false;
  *chosen = g::r(g::V0) != 0;
  return true;
}

// The branch routine, and the take-branch bit of `rec` cleared when it does
// not choose the branch (the answer's test 2 words, the clear 3).
bool branch_or_clear(u32 rec, u32 other, u32 at) {
  bool chosen = false;
  if (!branch_routine(rec, other, at, &chosen)) return false;
  g::pc(at + 0x18);
  g::charge(2);
  if (!chosen) {
    clear_bits(rec, kTakeBranchBit);
    g::charge(3);
  } else {
    gx::skips(3);  // the branch bit's clear
  }
  return true;
}

bool send(u32 routine, u32 site) { return g::call(routine, site); }

}  // namespace

// The split between the steps is an estimate: the frame and the link word
// 8, with the 73 of the range that no step names; the first record's
// decisions 36 (their test 4, the open bit's clear and the alternative's
// test 8, its sides 8: the other's test 2 and a side 3 each, the branch's
// test 3, the branch routine 8, its answer's test 2 and clear 3); the
// second record's test 5 and the link's test 2; unlinked 67 (the
// alternative's test 4 and its steps 12, the branch's test 3, the shared
// branch's three tests 4 each, the first's decision's test 3 and its steps
// 10, or the clear 3, the branch routine 8 and its answer 5, the last test 3
// and clear 4); linked 38 (the alternative 6 and its command 2, the branch's
// test 3, the shared branch's tests 12, the decision's test 3 and command 2,
// or the branch routine 8 and its command 2); the advance requests 58 (each
// test 5 and set 3, the second's link test 2 and command 2; the pair's test
// 8, its sets 8 and command 2); the jump 40 (the marks' test 8, the jump
// table's tests 6, the ids and marks 19, the link test 2 and the second's
// mark 3, the command 2); the end 4.
GUEST_ROUTINE(80014260, 80014790) {
  constexpr int kAltSides = 2 + 3 + 3, kChoice = 2 + 3, kBranchCall = 6 + 2;
  constexpr int kFirst = 4 + 8 + kAltSides + 3 + kBranchCall + kChoice;
  constexpr int kShared = 4 + 4 + 4, kDecided = 10, kOwnChoice = 3 + kBranchCall + kChoice;
  constexpr int kUnlinked = 4 + 12 + 3 + kShared + 3 + kDecided + kOwnChoice + 3 + 4;
  constexpr int kLinked = 6 + 2 + 3 + kShared + 3 + 2 + kBranchCall + 2;
  constexpr int kSecondBody = 2 + kUnlinked + kLinked;
  constexpr int kSet = 3, kSecondAdvance = 2 + kSet + 2, kPair = 8 + 2, kJumpBody = 19 + 2 + 3 + 2;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 a = g::r(g::A0), b = g::r(g::A1);
  g::r(g::S0, a);
  g::r(g::S1, b);
  const bool linked = g::rd32(kLinkTimeout) != 0;
  constexpr u32 kDoneOpen = u32(kNodeDoneBit) | u32(kDecisionsOpenBit);
  g::charge(8 + 73);

  // The first record's decisions.
  g::charge(4);
  if ((flags(a) & kDoneOpen) == kDoneOpen) {
    clear_bits(a, kDecisionsOpenBit);
    g::charge(8);
    if (flags(a) & kTakeAltBit) {
      g::charge(2);
      if (flags(b) & kAltTakenBit)
        clear_bits(a, kTakeAltBit | kAltTakenBit);  // the other has it
      else
        set_bits(a, kAltTakenBit);  // claimed
      g::charge(3);
      gx::skips(3);  // the other side
    } else {
      gx::skips(kAltSides);  // the alternative's sides
    }
    g::charge(3);
    if (flags(a) & kTakeBranchBit) {
      if (!branch_or_clear(a, b, 0x80014300u)) return;
    } else {
      gx::skips(kBranchCall + kChoice);  // the branch routine
    }
  } else {
    gx::skips(kFirst - 4);  // the first record's decisions
  }

  // The second record's decisions.
  g::charge(5);
  if ((flags(b) & kDoneOpen) == kDoneOpen) {
    const u32 pa = g::rd32(a + PR_NODE);
    // Both records at one branch: the first's node has a branch whose
    // routine is the second's.
    auto shared = [&]() {
      g::charge(4);
      if (pa == 0xFFFFFFFFu) {
        gx::skips(4 + 4);  // the branch's tests
        return false;
      }
      const u32 br = g::rd32(pa + NODE_BRANCH);
      g::charge(4);
      if (br == 0xFFFFFFFFu) {
        gx::skips(4);  // the routines' test
        return false;
      }
      g::charge(4);
      return g::rd32(br) == g::rd32(g::rd32(g::rd32(b + PR_NODE) + NODE_BRANCH));
    };
    auto a_decided = [&]() {
      g::charge(3);
      return (flags(a) & kDoneOpen) == kNodeDoneBit;
    };
    g::charge(2);
    if (!linked) {
      gx::skips(kLinked);  // the linked steps
      g::charge(4);
      if (flags(b) & kTakeAltBit) {
        clear_bits(b, kDecisionsOpenBit);
        if (flags(a) & kAltTakenBit)
          clear_bits(b, kTakeAltBit | kAltTakenBit);
        else
          set_bits(b, kAltTakenBit);
        g::charge(12 - 3);
        gx::skips(3);  // the other side
      } else {
        gx::skips(12);  // the alternative's steps
      }
      g::charge(3);
      if (flags(b) & kTakeBranchBit) {
        if (shared()) {
          gx::skips(kOwnChoice);  // its own branch routine
          if (a_decided()) {
            clear_bits(b, kDecisionsOpenBit);
            if (flags(a) & kTakeBranchBit)
              set_bits(b, kTakeBranchBit);
            else
              clear_bits(b, kTakeBranchBit);
            g::charge(kDecided - 2);
            gx::skips(2);  // the other side
          } else {
            gx::skips(kDecided);  // the decision's steps
          }
        } else {
          gx::skips(3 + kDecided);  // the first's decision
          clear_bits(b, kDecisionsOpenBit);
          g::charge(3);
          if (!branch_or_clear(b, a, 0x800143F0u)) return;
        }
      } else {
        gx::skips(kShared + 3 + kDecided + kOwnChoice);  // the branch's steps
      }
      g::charge(3);
      if ((flags(b) & kTakeBranchBit) == 0) {
        clear_bits(b, kDecisionsOpenBit);
        g::charge(4);
      } else {
        gx::skips(4);  // the open bit's clear
      }
    } else {
      gx::skips(kUnlinked);  // the unlinked steps
      g::charge(6);
      const bool alt = (flags(b) & kTakeAltBit) != 0 && (flags(a) & kAltTakenBit) == 0;
      if (!send(alt ? kSendAlt : kSendPlain, 0x80014470u)) return;
      g::charge(3);
      if (flags(b) & kTakeBranchBit) {
        if (shared()) {
          gx::skips(kBranchCall + 2);  // its own branch routine and command
          if (a_decided()) {
            const bool br = (flags(a) & kTakeBranchBit) != 0;
            if (!send(br ? kSendBranch : kSendPlain, 0x800144C0u)) return;
          } else {
            gx::skips(2);  // the decision's command
          }
        } else {
          gx::skips(3 + 2);  // the first's decision and its command
          bool chosen = false;
          if (!branch_routine(b, a, 0x800144D0u, &chosen)) return;
          if (!send(chosen ? kSendBranch : kSendPlain, 0x800144F0u)) return;
        }
      } else {
        gx::skips(kShared + 3 + 2 + kBranchCall + 2);  // the branch's steps
      }
    }
  } else {
    gx::skips(kSecondBody);  // the second record's decisions
  }

  // Advance requests.
  g::charge(5);
  if ((flags(a) & kAdvanceTest) == kAltReady) {
    set_bits(a, kAdvanceBit);
    g::charge(kSet);
  } else {
    gx::skips(kSet);  // the advance bit
  }
  // The second's advance bit (unless linked) and its command.
  auto second_advance = [&](u32 site) {
    g::charge(2);
    if (!linked) {
      set_bits(b, kAdvanceBit);
      g::charge(kSet);
    } else {
      gx::skips(kSet);  // the second's advance bit
    }
    return send(kSendAdvance, site);
  };
  g::charge(5);
  if ((flags(b) & kAdvanceTest) == kAltReady) {
    if (!second_advance(0x80014560u)) return;
  } else {
    gx::skips(kSecondAdvance);  // the second's advance
  }
  g::charge(5);
  if ((flags(a) & kLeaveTest) == kLeaveReady) {
    set_bits(a, kAdvanceBit);
    g::charge(kSet);
  } else {
    gx::skips(kSet);  // the advance bit
  }
  g::charge(5);
  if ((flags(b) & kLeaveTest) == kLeaveReady) {
    if (!second_advance(0x800145D0u)) return;
  } else {
    gx::skips(kSecondAdvance);  // the second's advance
  }
  g::charge(8);
  if ((flags(a) & kLeaveTest) == kReady && (flags(b) & kLeaveTest) == kReady) {
    set_bits(a, kAdvanceBit);
    g::charge(kSet);
    if (!second_advance(0x80014640u)) return;
  } else {
    gx::skips(kPair);  // the pair's advance
  }

  // The jump of both records.
  const u32 marks = flags(a) | flags(b);
  g::charge(8);
  if ((marks & kJumpMarks) == kJumpMarks) {
    const u32 jr = g::rd32(g::rd32(a + PR_NODE) + NODE_JUMP);
    g::charge(6);
    if (jr != 0xFFFFFFFFu && ((flags(a) | flags(b)) & kJumpBit) == 0) {
      const u16 id0 = g::rd16(g::rd32(jr)), id1 = g::rd16(g::rd32(jr + 4));
      const bool choice = (flags(a) & kPlayer1Bit) != 0;
      g::wr16(a + PR_JUMP_ID, choice ? id0 : id1);
      g::wr16(b + PR_JUMP_ID, choice ? id1 : id0);
      set_bits(a, kJumpBit);
      g::charge(19 + 2);
      if (!linked) {
        set_bits(b, kJumpBit);
        g::charge(3);
      } else {
        gx::skips(3);  // the second's mark
      }
      if (!send(kSendJump, 0x80014760u)) return;
    } else {
      gx::skips(kJumpBody);  // the jump's steps
    }
  } else {
    gx::skips(6 + kJumpBody);  // the jump's steps
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(4);
  fr.pop();
  g::ret();
}
