// The end-of-game ranking entry: the result of player record 0 (or, in a
// linked game, of both players together) goes into its ranking table, and
// the game goes on to the name entry when it ranks, else to the 3D-word
// screen.
#include "guest/play_end/play_end.h"

using namespace play_end;

namespace {

constexpr u32 kEntryAt = 16;  // the 20-byte entry in the frame
enum : u32 { RE_SCORE = 8, RE_TIME = 12, RE_FLAGS = 16 };

// Time in hundredths of a second from frames: the product in 32 bits (by a
// constant: shifts and adds), the division truncated toward zero (a divide,
// its cycles charged here). Its 10 words are an estimate: the product's
// shifts and adds 5, the divide, its check 2, the quotient's move and the
// store's address. Each side of the entry's build has its own copy.
constexpr int kHundredths = 10;
u32 hundredths(u32 frames) {
  gx::host_divides(1);
  g::charge(kHundredths + 35);
  return u32(s32(frames * 100u) / 60);
}

// The result bit of a slot: set when no continue was taken.
u8 clean(u16 result, u8 bit) { return (result & 0x3000u) == 0 ? bit : 0; }

}  // namespace

// Ranking entry of the record a0 (nothing for record 1): builds the entry,
// inserts it and selects the name entry (23) or the 3D-word screen (17).
// 144 words: the split between the steps is an estimate (only the range is
// given), and its steps' places and calls stand where it lays them in the
// order written here.
GUEST_ROUTINE(800151DC, 80015418) {
  constexpr int kOwnSide = 24 + kHundredths, kLinkedSide = 30 + kHundredths;
  constexpr int kRanks = 1 + 6 + 6 + 4, kNoRank = 4;
  constexpr int kAfterBuild = 12 + 5 + 4 + kRanks + kNoRank;
  gx::frame fr(56, 48, gx::charged);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const u32 entry = fr.sp() + kEntryAt;
  g::pc(0x800151ECu);
  g::charge(6);
  const auto leave = [&] {
    fr.restore(g::S0, 40);
    fr.restore(g::S1, 44);
    g::charge(4);
    fr.pop();
    g::ret();
  };
  if (g::rd32(rec + PR_FLAGS) & kSideBit) {
    gx::skips(3 + 1 + 5 + kOwnSide + kLinkedSide + kAfterBuild);  // the rest of the routine
    return leave();
  }

  g::pc(0x80015204u);
  const u32 m = g::rd32(kLinkMode);
  g::r(g::S1, m);
  g::charge(3);
  if (m == 0) {
    g::wr32(kStateTimer, 0);
    g::charge(1);
    gx::skips(5 + kOwnSide + kLinkedSide + kAfterBuild);  // the entry's build and all after it
    return leave();
  }
  gx::skips(1);  // the cleared word of a mode 0
  // The bytes the entry does not fill are cleared, so that the table keeps
  // no stale stack contents.
  for (u32 k = 0; k < 20; k += 4) g::wr32(entry + k, 0);
  g::charge(5);

  u8 flags;
  if (m == 1) {
    g::pc(0x80015228u);
    g::wr32(entry + RE_SCORE, g::rd32(rec + PR_SCORE));
    const u32 f = g::rd32((g::rd32(rec + PR_FLAGS) & kSecondSetBit) ? kSlotTime1 : kSlotTime0);
    g::wr32(entry + RE_TIME, hundredths(f));
    flags = clean(g::rd16(rec + PR_RESULT), 0x20);
    g::charge(24);
    gx::skips(kLinkedSide);  // the linked side's build
  } else {
    g::pc(0x800152B0u);
    g::wr32(entry + RE_SCORE, g::rd32(kSlotScore0) + g::rd32(kSlotScore1));
    const s32 t0 = g::rds32(kSlotTime0), t1 = g::rds32(kSlotTime1);
    g::wr32(entry + RE_TIME, hundredths(u32(t0 < t1 ? t1 : t0)));
    flags = u8(clean(g::rd16(kSlotResult0), 0x20) | clean(g::rd16(kSlotResult1), 0x10));
    g::charge(30);
    gx::skips(kOwnSide);  // the single side's build
  }
  // The count of set result bits in bits 0-1.
  g::pc(0x80015350u);
  flags = u8(flags | (((flags & 0x20) ? 1 : 0) + ((flags & 0x10) ? 1 : 0)));
  g::wr8(entry + RE_FLAGS, flags);
  g::charge(12);

  if (!gx::call_args(kRankInsert, 0x8001538Cu, 3, entry, m != 1 ? 1u : 0u)) return;  // into the table
  g::pc(0x80015394u);
  const u32 place = g::r(g::V0);
  g::charge(4);
  if (place - 1u < 20u) {
    g::r(g::S1, place);
    g::charge(1);
    if (!gx::call_args(kNameEntrySet, 0x800153B8u, 4, g::rd32(kLinkMode) != 1 ? 1u : 0u, place)) return;
    if (!gx::call_args(kSequenceParams, 0x800153D0u, 4, g::rd32(kLinkMode) != 1 ? 1u : 0u, g::r(g::S1))) return;
    g::pc(0x800153D8u);
    g::wr32(kTopMode, MODE_NAME_ENTRY);
    g::wr32(kNameEntry, 1);
    g::charge(4);
    gx::skips(kNoRank);  // the other side's stores
  } else {
    g::pc(0x800153E8u);
    g::wr32(kTopMode, MODE_WORD_SETUP);
    g::wr32(kNameEntry, 0);
    g::charge(4);
    gx::skips(kRanks);  // the name entry's set-up
  }
  leave();
}
