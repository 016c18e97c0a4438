// The linked cabinet's ranking: its packed table taken once into the received
// table, the clear that lets the next one in, and the merge of the received
// rows that table 1 does not yet hold, saved to block 8 when any went in.
#include "guest/rankings/rankings.h"

using namespace rankings;

namespace {

// Equal for the merge: time, score, name bytes 0-2 and 4-6, flags; nine
// compares of 4 words each. `left` receives the words of the compares after
// the first difference.
constexpr int kCompares = 9 * 4;
bool same_row(u32 a, u32 b, int* left) {
  static const u32 bytes[] = {0, 1, 2, 4, 5, 6, ROW_FLAGS};
  *left = kCompares - 4;
  g::charge(4);
  if (g::rd32(a + ROW_TIME) != g::rd32(b + ROW_TIME)) return false;
  *left -= 4;
  g::charge(4);
  if (g::rd32(a + ROW_SCORE) != g::rd32(b + ROW_SCORE)) return false;
  for (u32 o : bytes) {
    *left -= 4;
    g::charge(4);
    if (g::rd8(a + o) != g::rd8(b + o)) return false;
  }
  *left = 0;
  return true;
}

}  // namespace

// Takes the packed table at a0 into the received table unless one was taken.
// The split between the steps is an estimate, from the call's site: 6 up to
// the flag's test and its slot, the call's 4 (the table's address, the pair
// with the flag's value in its slot, the flag's store) and the return's 5.
GUEST_ROUTINE(80024608, 80024640) {
  gx::frame fr(24, 16);
  g::charge(6);
  if (g::rd32(kReceivedFlag) == 0) {
    if (!gx::call_args(kUnpack, 0x80024624u, 1, g::r(g::A0), kReceived)) return;
    g::wr32(kReceivedFlag, 1);
    g::charge(1);
  } else {
    gx::skips(4);  // the unpack and the flag's store
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Lets the next packed table in.
GUEST_ROUTINE(80024644, 8002464C) {
  g::pc(0x80024644u);
  g::wr32(kReceivedFlag, 0);
  gx::exit_stretch(0x80024644u, 0x8002464Cu);
  g::ret();
}

// Merges the received rows into table 1; v0 = 0 without a received table, else 1.
// The split between the steps is an estimate: the frame and the flag's test
// 6 words, the side without a table 4; the set-up 3; the received entry's
// pass 56 (the search's set-up 3, the search's pass 42: the compares 36,
// the found entry's exit 3, the step down 3; the insert 7, the step 4); the
// inserted test 2, the save 21 (the tag and the set-up 12, the copy's pass
// 5, the write 4); the end 5; with 23 words that no step of the description
// places, charged with the set-up.
GUEST_ROUTINE(80024650, 80024834) {
  constexpr int kSearchPass = kCompares + 3 + 3, kInsert = 7, kEntryPass = 3 + kSearchPass + kInsert + 4;
  constexpr int kSave = 12 + 5 + 4;
  gx::frame fr(40, 32);
  g::charge(6);
  if (g::rd32(kReceivedFlag) == 0) {
    gx::skips(3 + 23 + kEntryPass + 2 + kSave + 5);  // the merge
    g::r(g::V0, 0);
    g::charge(4);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(4);  // the side without a table
  g::wr32(kSearchIndex, kRows - 1);
  bool inserted = false;
  g::charge(3 + 23);
  for (s32 r = s32(kRows) - 1; r >= 0; --r) {
    const u32 rx = kReceived + u32(r) * ROW_SIZE;
    bool found = false;
    const s32 first = g::rds32(kSearchIndex);
    g::charge(3);
    if (first < 0) gx::skips(kSearchPass);  // the search not entered
    for (s32 i = first; i >= 0; --i) {
      int left = 0;
      if (same_row(rx, kRankingTable + u32(i) * ROW_SIZE, &left)) {
        // The equal entry leaves the search in the middle of its pass, after
        // the compare: the index stored and the jump to the next received
        // entry with its delay slot, in place of the pass's step down and
        // branch back.
        g::charge(3);
        gx::skips(3 + kInsert);  // the step down, the insert
        g::wr32(kSearchIndex, u32(i));
        found = true;
        break;
      }
      gx::skips(left + 3);  // the compares after the difference, the found entry's exit
      gx::pass_end(i > 0, 3, kSearchPass);
    }
    if (!found) {
      g::wr32(kSearchIndex, kRows - 1);
      g::charge(3);
      if (!gx::call_args(kRankInsert, 0x80024790u, 2, rx, 1)) return;
      inserted = true;
    }
    gx::pass_end(r > 0, 4, kEntryPass);
  }
  g::charge(2);
  if (inserted) {
    for (u32 i = 0; i < 4; ++i) g::wr8(kImage + i, g::rd8(kTagString1 + i));
    g::charge(12);
    constexpr u32 kWords = kSavedRows * ROW_SIZE / 4;
    for (u32 w = 0; w < kWords; ++w) {
      g::wr32(kImageRows + 4 * w, g::rd32(kRankingTable + 4 * w));
      gx::counted_pass(w, kWords, 5);
    }
    if (!gx::call2(kBlockWrite, 0x80024808u, kBlock1, kImage)) return;
  } else {
    gx::skips(kSave);  // the save
  }
  g::r(g::V0, 1);
  g::charge(5);
  fr.pop();
  g::ret();
}
