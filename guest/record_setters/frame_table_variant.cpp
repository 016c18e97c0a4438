// Switches a record's frame table to the member of its group that fits the
// game variant (and, for one variant, the DIP switch 0x40), makes the
// variant-aware sprite handler the record's handler and runs it once.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {

constexpr u32 kGroup1[3] = {0x8014CD88u, 0x8014CDB4u, 0x8014CDE0u};
constexpr u32 kGroup2[3] = {0x8014E648u, 0x8014E674u, 0x8014E6A0u};
constexpr u16 kDipTableBit = 0x0040;

// The split between the steps is an estimate: the head 8 (the frame, the
// handler's store, the variant's and the table's reads); each variant's test
// 3; a group's test 10, its three compares 4, 3 and 3, the first match
// leaving out the compares after it; the 0x8AE variant's pick 13 (the switch
// word's read, its bit and the branch 5, each side's store 3, the jump to the
// call 2) and its jump to the call where no group matches 2; the 0x1E61
// variant's store 3 and its jump 2; the call with its handler's read and a0
// 4, the close 2 and 1 word that the steps leave of the range's 101. Only
// the range is given: the step addresses are placed by these words.
constexpr int kVariantTest = 3, kGroupTest = 10, kPick = 5 + 2 * 3 + 2, kSet = 3 + 2, kNoneJump = 2;
constexpr int kGroupsA = kGroupTest + kPick + kGroupTest + kPick + kNoneJump;
constexpr int kGroupsB = kGroupTest + kSet + kGroupTest + kSet;

// Whether `table` is one of the group's three, its compares charged.
bool in(const u32 (&group)[3], u32 table) {
  constexpr int kCompare[3] = {4, 3, 3};
  int ran = 0;
  for (int k = 0; k < 3; ++k) {
    ran += kCompare[k];
    if (table == group[k]) break;
  }
  g::charge(ran);
  gx::skips(kGroupTest - ran);  // the compares after the match
  return ran < kGroupTest || table == group[2];
}

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8008AFA4, 8008B134) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::wr32(rec + REC_HANDLER, kViewSequence);
  const s32 v = g::rds16(kSideTag);
  const u32 table = g::rd32(rec + SEQ_TABLE);
  g::charge(8 + kVariantTest);
  if (v == s16(kVariantA)) {
    gx::skips(kVariantTest + kGroupsB);  // the other variant
    if (in(kGroup1, table)) {
      g::pc(0x8008AFF8u);
      const bool bit = (gx::io_rd16(kDipSwitches) & kDipTableBit) != 0;
      g::wr32(rec + SEQ_TABLE, bit ? kGroup1[0] : kGroup1[2]);
      g::charge(kPick - 3);
      gx::skips(3 + kGroupTest + kPick + kNoneJump);  // the other side, the second group
    } else {
      gx::skips(kPick);  // the first group's pick
      if (in(kGroup2, table)) {
        g::pc(0x8008B054u);
        const bool bit = (gx::io_rd16(kDipSwitches) & kDipTableBit) != 0;
        g::wr32(rec + SEQ_TABLE, bit ? kGroup2[0] : kGroup2[1]);
        g::charge(kPick - 3);
        gx::skips(3 + kNoneJump);  // the other side, the jump where no group matches
      } else {
        g::charge(kNoneJump);
        gx::skips(kPick);  // the second group's pick
      }
    }
  } else {
    gx::skips(kGroupsA);  // the 0x8AE variant's groups
    g::charge(kVariantTest);
    if (v == s16(kVariantB)) {
      g::pc(0x8008B09Cu);
      if (in(kGroup1, table)) {
        g::wr32(rec + SEQ_TABLE, kGroup1[1]);
        g::charge(kSet);
        gx::skips(kGroupTest + kSet);  // the second group
      } else {
        gx::skips(kSet);  // the first group's store
        if (in(kGroup2, table)) {
          g::wr32(rec + SEQ_TABLE, kGroup2[2]);
          g::charge(kSet);
        } else {
          gx::skips(kSet);  // the second group's store
        }
      }
    } else {
      gx::skips(kGroupsB);  // the 0x1E61 variant's groups
    }
  }

  g::pc(0x8008B114u);
  const u32 handler = g::rd32(rec + REC_HANDLER);
  g::r(g::A0, rec);
  g::charge(2);
  g::pc(0x8008B11Cu);
  if (!g::call_ptr(handler)) return;
  g::pc(0x8008B124u);
  g::charge(2 + 1);
  fr.pop();
  g::ret();
}
