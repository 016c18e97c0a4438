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

bool send(u32 routine, u32 site) { return g::call(routine, site); }

}  // namespace

GUEST_ROUTINE(80014260, 80014790) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 a = g::r(g::A0), b = g::r(g::A1);
  g::r(g::S0, a);
  g::r(g::S1, b);
  g::pc(0x80014278u);
  const bool linked = g::rd32(kLinkTimeout) != 0;
  constexpr u32 kDoneOpen = u32(kNodeDoneBit) | u32(kDecisionsOpenBit);
  g::charge(8);

  // The first record's decisions.
  if ((flags(a) & kDoneOpen) == kDoneOpen) {
    clear_bits(a, kDecisionsOpenBit);
    g::charge(8);
    if (flags(a) & kTakeAltBit) {
      if (flags(b) & kAltTakenBit)
        clear_bits(a, kTakeAltBit | kAltTakenBit);  // the other has it
      else
        set_bits(a, kAltTakenBit);  // claimed
      g::charge(8);
    }
    g::charge(3);
    if (flags(a) & kTakeBranchBit) {
      bool chosen = false;
      if (!branch_routine(a, b, 0x80014300u, &chosen)) return;
      g::pc(0x80014318u);
      if (!chosen) clear_bits(a, kTakeBranchBit);
      g::charge(5);
    }
  }

  // The second record's decisions.
  g::pc(0x80014330u);
  g::charge(5);
  if ((flags(b) & kDoneOpen) == kDoneOpen) {
    const u32 pa = g::rd32(a + PR_NODE);
    auto shared = [&]() {
      if (pa == 0xFFFFFFFFu) return false;
      const u32 br = g::rd32(pa + NODE_BRANCH);
      if (br == 0xFFFFFFFFu) return false;
      return g::rd32(br) == g::rd32(g::rd32(g::rd32(b + PR_NODE) + NODE_BRANCH));
    };
    auto a_decided = [&]() { return (flags(a) & kDoneOpen) == kNodeDoneBit; };
    if (!linked) {
      g::charge(4);
      if (flags(b) & kTakeAltBit) {
        clear_bits(b, kDecisionsOpenBit);
        if (flags(a) & kAltTakenBit)
          clear_bits(b, kTakeAltBit | kAltTakenBit);
        else
          set_bits(b, kAltTakenBit);
        g::charge(12);
      }
      g::charge(3);
      if (flags(b) & kTakeBranchBit) {
        g::charge(12);
        if (shared()) {
          if (a_decided()) {
            clear_bits(b, kDecisionsOpenBit);
            if (flags(a) & kTakeBranchBit)
              set_bits(b, kTakeBranchBit);
            else
              clear_bits(b, kTakeBranchBit);
            g::charge(10);
          }
        } else {
          clear_bits(b, kDecisionsOpenBit);
          bool chosen = false;
          if (!branch_routine(b, a, 0x800143F0u, &chosen)) return;
          g::pc(0x80014408u);
          if (!chosen) clear_bits(b, kTakeBranchBit);
          g::charge(5);
        }
      }
      g::pc(0x80014420u);
      g::charge(3);
      if ((flags(b) & kTakeBranchBit) == 0) {
        clear_bits(b, kDecisionsOpenBit);
        g::charge(4);
      }
    } else {
      g::charge(6);
      const bool alt = (flags(b) & kTakeAltBit) != 0 && (flags(a) & kAltTakenBit) == 0;
      if (!send(alt ? kSendAlt : kSendPlain, 0x80014470u)) return;
      g::pc(0x80014478u);
      g::charge(3);
      if (flags(b) & kTakeBranchBit) {
        g::charge(12);
        if (shared()) {
          if (a_decided()) {
            const bool br = (flags(a) & kTakeBranchBit) != 0;
            if (!send(br ? kSendBranch : kSendPlain, 0x800144C0u)) return;
          }
        } else {
          bool chosen = false;
          if (!branch_routine(b, a, 0x800144D0u, &chosen)) return;
          if (!send(chosen ? kSendBranch : kSendPlain, 0x800144F0u)) return;
        }
      }
    }
  }

  // Advance requests.
  g::pc(0x80014500u);
  g::charge(5);
  if ((flags(a) & kAdvanceTest) == kAltReady) set_bits(a, kAdvanceBit);
  g::charge(5);
  if ((flags(b) & kAdvanceTest) == kAltReady) {
    if (!linked) set_bits(b, kAdvanceBit);
    if (!send(kSendAdvance, 0x80014560u)) return;
  }
  g::pc(0x80014568u);
  g::charge(5);
  if ((flags(a) & kLeaveTest) == kLeaveReady) set_bits(a, kAdvanceBit);
  g::charge(5);
  if ((flags(b) & kLeaveTest) == kLeaveReady) {
    if (!linked) set_bits(b, kAdvanceBit);
    if (!send(kSendAdvance, 0x800145D0u)) return;
  }
  g::pc(0x800145D8u);
  g::charge(8);
  if ((flags(a) & kLeaveTest) == kReady && (flags(b) & kLeaveTest) == kReady) {
    set_bits(a, kAdvanceBit);
    if (!linked) set_bits(b, kAdvanceBit);
    g::charge(8);
    if (!send(kSendAdvance, 0x80014640u)) return;
  }

  // The jump of both records.
  g::pc(0x80014648u);
  const u32 marks = flags(a) | flags(b);
  g::charge(8);
  if ((marks & kJumpMarks) == kJumpMarks) {
    const u32 jr = g::rd32(g::rd32(a + PR_NODE) + NODE_JUMP);
    g::charge(6);
    if (jr != 0xFFFFFFFFu && ((flags(a) | flags(b)) & kJumpBit) == 0) {
      g::pc(0x80014690u);
      const u16 id0 = g::rd16(g::rd32(jr)), id1 = g::rd16(g::rd32(jr + 4));
      const bool choice = (flags(a) & kPlayer1Bit) != 0;
      g::wr16(a + PR_JUMP_ID, choice ? id0 : id1);
      g::wr16(b + PR_JUMP_ID, choice ? id1 : id0);
      set_bits(a, kJumpBit);
      if (!linked) set_bits(b, kJumpBit);
      g::charge(24);
      if (!send(kSendJump, 0x80014760u)) return;
    }
  }
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(4);
  fr.pop();
  g::ret();
}
