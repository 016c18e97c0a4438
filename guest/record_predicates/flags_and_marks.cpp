// The game's 32-bit flag word and the mark byte of this cabinet's player
// record, set only while the cabinets are in link mode 1, and the
// predicates that test them together with the link mode.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

u32 local_record() { return kRecords + player_record::kRecordSize * g::rd32(kLocalIndex); }
bool mode1() { return g::rd32(kLinkMode) == 1; }

void done(bool v, int n) {
  answer(v);
  g::charge(n);
  g::ret();
}

bool marked(u32 p) { return (g::rd8(p + PR_BLEND_MARK) & 0x7F) != 0; }

}  // namespace

// Mark byte := 1 unless bit 7 holds it.
// The split between the steps is an estimate: the mode test 5 words, the
// record's address and the mark's test 15, the store 2, the return 2.
GUEST_ROUTINE(800C9C34, 800C9C90) {
  g::charge(5);
  if (mode1()) {
    const u32 p = local_record();
    g::charge(15);
    if (!(g::rd8(p + PR_BLEND_MARK) & 0x80)) {
      g::wr8(p + PR_BLEND_MARK, 1);
      g::charge(2);
    } else {
      gx::skips(2);  // the store of 1
    }
  } else {
    gx::skips(17);  // the record's address, the mark's test and store
  }
  done(true, 0);
}

// Mark byte bit 7: holds the mark from now on.
// The split between the steps is an estimate: the mode test 5 words, the
// record's address and the byte's read-modify-write 14, the return 2.
GUEST_ROUTINE(800C9C94, 800C9CE4) {
  g::charge(5);
  if (mode1()) {
    const u32 p = local_record();
    g::wr8(p + PR_BLEND_MARK, u8(g::rd8(p + PR_BLEND_MARK) | 0x80));
    g::charge(14);
  } else {
    gx::skips(14);  // the record's address and the byte's read-modify-write
  }
  done(true, 0);
}

// Clears every flag.
GUEST_ROUTINE(800C9CE8, 800C9D08) {
  if (mode1()) g::wr32(kGameFlagWord, 0);
  done(true, 7);
}

// Sets flag a1 (0-31; other numbers set nothing).
GUEST_ROUTINE(800C9D0C, 800C9D44) {
  const u32 n = g::r(g::A1);
  if (mode1() && n < 32) g::wr32(kGameFlagWord, g::rd32(kGameFlagWord) | (1u << n));
  done(true, 13);
}

GUEST_ROUTINE(800C9F58, 800C9F68) { answer_straight(mode1(), {.first = 0x800C9F58u, .last = 0x800C9F68u}); }
GUEST_ROUTINE(800CA014, 800CA03C) {
  done(mode1() && !(g::rd32(g::r(g::A0) + PR_FLAGS) & player_record::kSecondSetBit), 9);
}
GUEST_ROUTINE(800CA040, 800CA064) {
  done(mode1() && (g::rd32(g::r(g::A0) + PR_FLAGS) & player_record::kSecondSetBit), 8);
}
GUEST_ROUTINE(800CA068, 800CA08C) { done(mode1() && g::rd32(kGameFlagWord) == 0, 8); }
GUEST_ROUTINE(800CA090, 800CA0B4) { done(mode1() && g::rd32(kGameFlagWord) != 0, 8); }

// A record in play (kStateSegmentBit) with a mark; the mark alone (two copies).
GUEST_ROUTINE(800C9E20, 800C9E40) {
  const u32 p = g::r(g::A0);
  done((g::rd32(p + PR_STATE) & kStateSegmentBit) && marked(p), 7);
}
GUEST_ROUTINE(800C9EDC, 800C9EE8) { answer_straight(marked(g::r(g::A0)), {.first = 0x800C9EDCu, .last = 0x800C9EE8u}); }
GUEST_ROUTINE(800C9EEC, 800C9EF8) { answer_straight(marked(g::r(g::A0)), {.first = 0x800C9EECu, .last = 0x800C9EF8u}); }
