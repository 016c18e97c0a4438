// Switches a record's frame table to the member of its group that fits the
// game variant (and, for one variant, the DIP switch 0x40), makes the
// variant-aware sprite handler the record's handler and runs it once.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {

constexpr u32 kGroup1[3] = {0x8014CD88u, 0x8014CDB4u, 0x8014CDE0u};
constexpr u32 kGroup2[3] = {0x8014E648u, 0x8014E674u, 0x8014E6A0u};
constexpr u16 kDipTableBit = 0x0040;

bool in(const u32 (&group)[3], u32 table) { return table == group[0] || table == group[1] || table == group[2]; }

}  // namespace

// a0 = the record.
GUEST_ROUTINE(8008AFA4, 8008B134) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::pc(0x8008AFB0u);
  g::wr32(rec + REC_HANDLER, kViewSequence);
  const s32 v = g::rds16(kSideTag);
  const u32 table = g::rd32(rec + SEQ_TABLE);
  g::charge(8);
  if (v == s16(kVariantA)) {
    g::charge(8);
    if (in(kGroup1, table)) {
      g::pc(0x8008B010u);
      const bool bit = (gx::io_rd16(kDipSwitches) & kDipTableBit) != 0;
      g::wr32(rec + SEQ_TABLE, bit ? kGroup1[0] : kGroup1[2]);
      g::charge(6);
    } else if (in(kGroup2, table)) {
      g::charge(6);
      g::pc(0x8008B068u);
      const bool bit = (gx::io_rd16(kDipSwitches) & kDipTableBit) != 0;
      g::wr32(rec + SEQ_TABLE, bit ? kGroup2[0] : kGroup2[1]);
      g::charge(6);
    }
  } else if (v == s16(kVariantB)) {
    g::charge(10);
    g::pc(0x8008B0C0u);
    if (in(kGroup1, table)) {
      g::wr32(rec + SEQ_TABLE, kGroup1[1]);
      g::charge(2);
    } else if (in(kGroup2, table)) {
      g::charge(6);
      g::wr32(rec + SEQ_TABLE, kGroup2[2]);
      g::charge(2);
    }
  }

  g::pc(0x8008B110u);
  const u32 handler = g::rd32(rec + REC_HANDLER);
  g::r(g::A0, rec);
  g::charge(2);
  if (!g::call_ptr(handler)) return;
  g::pc(0x8008B124u);
  g::charge(2);
  fr.pop();
  g::ret();
}
