// The name-entry screen as a top-level mode: the table and place it names,
// its start (pool, display, state block, the controller object, music), the
// per-frame step of mode 24 with the link exchange, and the setters through
// which the other cabinet's state and name arrive.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

// Table flag (a0) and place (a1) of the row to be named.
GUEST_ROUTINE(80023A74, 80023A80) {
  g::pc(0x80023A74u);
  g::wr16(kTableFlag, u16(g::r(g::A0)));
  g::wr32(kPlace, g::r(g::A1));
  gx::exit_stretch(0x80023A74u, 0x80023A80u);
  g::ret();
}

// The other cabinet's name (a0 = three codes), taken on its first arrival only.
GUEST_ROUTINE(80023A84, 80023AB4) {
  g::pc(0x80023A84u);
  g::charge(3);
  if (g::rds16(kOtherTaken) == 0) {
    const u32 a = g::r(g::A0);
    for (u32 i = 0; i < 3; ++i) g::wr8(kOtherName + i, g::rd8(a + i));
    g::wr16(kOtherTaken, 1);
    g::charge(8);
  }
  g::ret();
}

// The other cabinet's name-entry state.
GUEST_ROUTINE(80023AB8, 80023AC0) {
  g::pc(0x80023AB8u);
  g::wr16(kOtherState, u16(g::r(g::A0)));
  g::charge(1);
  g::ret();
}

// One frame of mode 24: link receive, the object pass, the state report and
// the outgoing frame, then the game-flow step. The split of the 66 words
// between the steps is an estimate: six of the frame and the table flag's
// test, four of the single table's clear and jump; six of the stamps' test,
// two of the clear when they differ; three of each of the frame type's, the
// status bit's and the timeout's tests, four of the refresh; three of the
// second timeout test, two of the decrement; the calls' moves and pairs; four
// of the mode's test, three of the frame type for mode 24, four of the flag's
// clear; five after.
GUEST_ROUTINE(800237F4, 800238F8) {
  constexpr int kRefresh = 4, kDecrement = 2, kSame = 3 + 3 + 3 + kRefresh + 3 + kDecrement, kDiffer = 2,
                kLinked = 6 + kDiffer + kSame;
  gx::frame fr(24, 16);
  g::pc(0x800237F8u);
  u32 table = 0;
  g::charge(6);
  if (g::rds16(kTableFlag) == 0) {
    gx::skips(kLinked);  // the linked exchange's tests
    g::wr32(kLinkTimeout, 0);
    g::charge(4);
  } else {
    gx::skips(4);  // the single table's clear
    const bool same = g::rd32(kOwnStamp) == g::rd32(kOtherStamp);
    g::charge(6);
    if (!same) {
      gx::skips(kSame);  // the tests of equal stamps
      g::wr32(kLinkTimeout, 0);
      g::charge(kDiffer);
    } else {
      gx::skips(kDiffer);  // the clear
      g::charge(3);
      bool refreshed = false;
      if (g::rd8(kPeerFrameType) != 4) {
        gx::skips(3 + 3 + kRefresh);  // the status bit's and the timeout's tests, the refresh
      } else {
        g::charge(3);
        if ((g::rd8(kPeerStatus) & 4u) == 0) {
          gx::skips(3 + kRefresh);  // the timeout's test and the refresh
        } else {
          g::charge(3);
          if (g::rds32(kLinkTimeout) > 0) {
            g::wr32(kLinkTimeout, 16);
            table = kLinkHandlers;
            g::charge(kRefresh);
            gx::skips(3 + kDecrement);  // the decrement's test and step
            refreshed = true;
          } else {
            gx::skips(kRefresh);  // the refresh
          }
        }
      }
      if (!refreshed) {
        g::charge(3);
        if (g::rds32(kLinkTimeout) > 0) {
          g::wr32(kLinkTimeout, g::rd32(kLinkTimeout) - 1u);
          g::charge(kDecrement);
        } else {
          gx::skips(kDecrement);  // the decrement
        }
      }
    }
  }
  if (!gx::call_args(kLinkRead, 0x80023884u, 1, table)) return;
  if (!g::call(kPoolPass, 0x8002388Cu)) return;
  g::pc(0x80023894u);
  if (!gx::call_args(kSendState, 0x80023898u, 1, u32(s32(g::rds16(kState))))) return;
  g::pc(0x800238A0u);
  u32 type = 3;
  g::charge(4);
  if (g::rd32(kTopMode) == 24) {
    if (g::rds16(kTableFlag) != 0) type = 4;
    g::charge(3);
    gx::skips(4);  // the flag's clear
  } else {
    g::wr8(kGameFlags, g::rd8(kGameFlags) & ~4u);
    g::charge(4);
    gx::skips(3);  // the frame type of mode 24
  }
  if (!gx::call_args(kLinkClose, 0x800238D4u, 1, type)) return;
  if (!gx::call_args(kCoinStep, 0x800238E0u, 1, 1)) return;
  g::pc(0x800238E8u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Starts the name-entry screen and runs its first frame.
GUEST_ROUTINE(800238FC, 80023A70) {
  // The split of the 94 words is an estimate as to the frame 2, the tables'
  // choice (each side 2, the jump past the second 2) and the controller's
  // record address 6.
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(kPoolReset, 0x80023904u)) return;
  g::wr8(kGameFlags, g::rd8(kGameFlags) | 0x06u);
  g::charge(4);
  if (!gx::call_args(kK5m1Bits, 0x80023924u, 2, 0, 0)) return;
  if (!gx::call_args(kRasterLine, 0x80023934u, 2, u32(-1), 0)) return;
  if (!gx::call_args(kBackdrop, 0x80023934u, 1, 0)) return;
  if (!g::call(kClearPage, 0x80023948u)) return;
  if (!gx::call_args(kTextMode, 0x80023944u, 1, 23)) return;
  if (!g::call(kDisplayReset, 0x8002394Cu)) return;
  if (!g::call(kFadeStop, 0x80023964u)) return;
  if (!gx::call_args(kK5m1Bits, 0x80023974u, 2, 1, 1)) return;

  const bool linked = g::rds16(kTableFlag) != 0;
  const u32 table = linked ? rankings::kRankingTable : rankings::kTable0;
  if (linked) {
    g::charge(2);  // the jump past the other table's side
    gx::skips(2);  // the other table's side
  } else {
    gx::skips(4);  // the linked table's side and its jump
  }
  const u32 row = table + u32(g::rds32(kPlace) - 1) * rankings::ROW_SIZE;
  g::wr32(kKey, g::rd32(row + rankings::ROW_SCORE));
  for (u32 i = 0; i < 3; ++i) {
    g::wr8(kOwnName + i, kBlankCode);
    g::wr8(kOtherName + i, kBlankCode);
  }
  g::wr16(kOtherTaken, 0);
  g::wr16(kState, 0);
  g::wr16(kOtherState, 0);
  g::charge(24);
  if (!g::call(kPoolAlloc, 0x800239E4u)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2);
  if (object_pool::in_pool(index)) {
    g::charge(6);  // the record's address
    init_object(index, kController);
  } else {
    gx::skips(6 + 12);  // the controller's set-up: a full pool (or an answer outside it)
  }
  if (!gx::call_args(kMusicSelect, 0x80023A40u, 1, 269)) return;
  g::wr32(kTopMode, 24);
  g::charge(2);
  if (!g::call(kStep, 0x80023A50u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
