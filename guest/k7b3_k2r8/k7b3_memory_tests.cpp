// Address-line tests of the K7B3's memories: a value at each word whose
// address differs from the region's base in one bit, all read back; v0 = 1
// when every word kept its value, 0 at the first that did not. The PCZ table
// keeps 13 bits of an entry, so its test expects bits 13-15 to read as 0.
#include "guest/k7b3_k2r8/k7b3_k2r8.h"

using namespace k7b3_k2r8;

namespace {

struct line_test {
  u32 at;           // address of the routine
  u32 base;         // base word address
  u32 lines;        // address lines tested
  bool pcz;         // the PCZ table's values and mask, and no raster wait
  int before_wait;  // instruction counts of the stretches of the routine
  int setup;
  int write_line;
  int before_check;
  int check_line;
};

// Only the ranges and the counts are given: the passes' selects stand where
// the counts before them lay them, from the routine's start (the data
// port's access 0x14 after each): the wait's 4 and its pass of
// kWindowWaitWords (none in the PCZ test), the set-up, and for the check
// pass the write pass's words and those before the check.
u32 write_select(const line_test& t) { return 4u * u32((t.pcz ? 0 : t.before_wait + kWindowWaitWords) + t.setup); }
u32 check_select(const line_test& t) { return write_select(t) + 4u * u32(t.write_line + t.before_check); }

u32 value_of(const line_test& t, u32 i) { return t.pcz ? ((0x0101u << i) & 0xFFFFu) : (1u << (i % 16)); }
u32 expected_of(const line_test& t, u32 i) { return t.pcz ? ((0x0101u << i) & 0x1FFFu) : (1u << (i % 16)); }

void run_test(const line_test& t) {
  if (!t.pcz) {
    g::charge(t.before_wait);
    window_wait(t.at + 0x14);
  }
  g::charge(t.setup);
  for (u32 i = 0; i < t.lines; ++i) {
    select(t.at + write_select(t), t.base + (1u << i));
    g::pc(t.at + write_select(t) + 0x14);
    gx::io_wr16(kDataPort, value_of(t, i));
    gx::counted_pass(i, t.lines, t.write_line);
  }
  g::charge(t.before_check);
  for (u32 i = 0; i < t.lines; ++i) {
    select(t.at + check_select(t), t.base + (1u << i));
    g::pc(t.at + check_select(t) + 0x14);
    const u16 got = gx::io_rd16(kDataPort);
    if (got != expected_of(t, i)) {
      // The return it shares with the passing end, but for that end's
      // result 1.
      g::charge(t.check_line - 4 + 1);
      gx::skips(4 + 1);  // the rest of the pass and the result 1
      g::r(g::V0, 0);
      g::ret();
      return;
    }
    gx::counted_pass(i, t.lines, t.check_line);
  }
  g::r(g::V0, 1);
  g::charge(2);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80025F34, 8002609C) {  // region from word address 0, lines 0-19
  run_test({0x80025F34u, kRegionA, 20, false, 4, 8, 19, 9, 21});
}

GUEST_ROUTINE(800260A0, 80026218) {  // region from 0x100000, lines 0-19
  run_test({0x800260A0u, kRegionB, 20, false, 4, 9, 20, 10, 22});
}

GUEST_ROUTINE(8002621C, 80026394) {  // region from 0x200000, lines 0-16
  run_test({0x8002621Cu, kSram, 17, false, 4, 9, 20, 10, 22});
}

GUEST_ROUTINE(80026398, 800264A4) {  // PCZ table, lines 0-8
  run_test({0x80026398u, kPczHalf0, 9, true, 0, 12, 19, 11, 22});
}
