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
    g::ret();
    return;
  }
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
  bool absent = false;
  if (g::rd32(p + PR_STATE) & kStateSegmentBit) {
    absent = true;
    for (u32 i = 1;; ++i) {
      const u32 e = g::rd32(g::rd32(g::rd32(p + PR_NODE) + 0x40) + 4 * i);
      g::r(g::S1, i);
      // The entry's test ends each pass (and, for entry 1, stands before the
      // first lookup): the list and the entry loaded and compared with -1,
      // five words of the pass's ten (an estimate), run by the pass that
      // meets the end as well.
      g::charge(5);
      if (e == 0xFFFFFFFFu) break;
      const u32 id = u32(s32(s16(g::rd16(e))));
      if (!gx::call_args(kFindObject, 0x800C9E90u, 1, id)) return;
      if (!(g::r(g::V0) & 0x8000)) {
        // The lookup's sign test after the call: the pass that finds the
        // object runs it (an estimate, the branch and its delay slot) and
        // leaves for the answer.
        g::charge(2);
        absent = false;
        break;
      }
      g::loop(5);
    }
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
