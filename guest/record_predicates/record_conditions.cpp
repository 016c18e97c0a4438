// Conditions on one player record asked by the game's scripts: none of the
// objects its parameter block lists is present, the order of two records'
// counts, counts against the parameter block's threshold, and the game's
// flag word completed up to that threshold.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

// The threshold word: record +0x358, then +0x50, then +8.
s32 threshold(u32 p) { return s32(g::rd32(g::rd32(g::rd32(p + PR_NODE) + 0x50) + 8)); }

// A count compared with the threshold, only in link mode 1.
void against_threshold(u32 field, bool at_least) {
  const u32 p = g::r(g::A0);
  bool v = false;
  if (g::rd32(kLinkMode) == 1) {
    const s32 x = threshold(p), c = s32(g::rd32(p + field));
    v = at_least ? c >= x : c <= x;
  }
  answer(v);
  g::charge(12);
  g::ret();
}

// Flags 0..X all set and no other, XOR the record's state bits 30-31 (which
// read differently on the two cabinets).
void completed_flags() {
  const u32 p = g::r(g::A0);
  if (g::rd32(kLinkMode) != 1) {
    answer(false);
    g::charge(6);
    gx::skips(25);  // the threshold, the mask, both flag tests and the answer
    g::ret();
    return;
  }
  // Each cabinet's compare of the state bits is its own two words (an
  // estimate: the description gives no addresses inside the routine).
  gx::skips(2);  // the other cabinet's compare
  const u32 x = u32(threshold(p));
  const u32 k = (1u << ((x + 1) & 31)) - 1u;
  const bool a = g::rd32(kGameFlagWord) == k;
  const u32 st = g::rd32(p + PR_FLAGS) & (player_record::kSideBit | player_record::kLinkDrivenBit);
  const bool b = g::rd32(kLocalIndex) == 0 ? st == player_record::kSideBit : st == 0;
  answer(a != b);
  g::charge(29);
  g::ret();
}

}  // namespace

// 1 when the record is in play (kStateSegmentBit) and no object of its id list
// is present.
GUEST_ROUTINE(800C9E44, 800C9ED8) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 p = g::r(g::A0);
  g::r(g::S0, p);
  g::charge(8);
  // The split between the steps is an estimate: the entry and its -1 test
  // before the loop 5 words, the pass's lookup with its sign test 6 and the
  // reload of the next entry with its -1 test 9, the close 8; the lookup's
  // call stands where these words put it.
  bool absent = false;
  if (g::rd32(p + PR_STATE) & kStateSegmentBit) {
    absent = true;
    const auto entry = [p](u32 i) { return g::rd32(g::rd32(g::rd32(p + PR_NODE) + 0x40) + 4 * i); };
    u32 e = entry(1);
    g::r(g::S1, 1);
    g::charge(5);
    if (e == 0xFFFFFFFFu) gx::skips(15);  // the lookup's pass
    for (u32 i = 1; e != 0xFFFFFFFFu;) {
      const u32 id = u32(s32(s16(g::rd16(e))));
      g::charge(1);
      if (!gx::call_args(kFindObject, 0x800C9E80u, 1, id)) return;
      g::charge(2);
      if (!(g::r(g::V0) & 0x8000)) {
        absent = false;
        gx::skips(9);  // the next entry's reload and test
        break;
      }
      e = entry(++i);
      g::r(g::S1, i);
      if (e == 0xFFFFFFFFu) {
        g::charge(9);
        break;
      }
      gx::loop_pass(9, 15);
    }
  } else {
    gx::skips(20);  // the entries' search
  }
  answer(absent);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Order of two records' +0x384: a0's at least a1's when bit 24 of a0's flag
// word is set, at most otherwise.
GUEST_ROUTINE(800C9F20, 800C9F54) {
  const u32 a = g::r(g::A0), b = g::r(g::A1);
  const s32 ca = s32(g::rd32(a + PR_SEG_POINTS)), cb = s32(g::rd32(b + PR_SEG_POINTS));
  answer((g::rd32(a + PR_FLAGS) & player_record::kPlayer1Bit) ? ca >= cb : ca <= cb);
  g::charge(12);
  g::ret();
}

GUEST_ROUTINE(800C9F6C, 800C9FA0) { against_threshold(PR_SEG_POINTS, true); }
GUEST_ROUTINE(800C9FA4, 800C9FD8) { against_threshold(PR_POINTS, true); }
GUEST_ROUTINE(800C9FDC, 800CA010) { against_threshold(PR_SEG_FRAMES, false); }
GUEST_ROUTINE(800CA0B8, 800CA138) { completed_flags(); }
GUEST_ROUTINE(800CA13C, 800CA1BC) { completed_flags(); }
