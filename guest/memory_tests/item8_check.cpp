// The start-up test of memory-test item 8, run while the sound sub-CPU is
// held stopped: the engine's short test, then, if that found nothing, two
// complementary patterns written and read back at every unit, the first
// failure kept for the second pass to show.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

GUEST_ROUTINE(801153DC, 80115400) {
  gx::frame fr(24, 16);
  gx::stretch(0x801153DCu, 0x801153E0u);  // the frame
  g::r(g::A0, 8);                         // in the call's delay slot
  if (!g::call(kEngine, 0x801153E4u)) return;
  if (!g::call(kItem8Full, 0x801153ECu)) return;
  fr.pop();
  gx::exit_stretch(0x801153F4u, 0x80115400u);
  g::ret();
}

// The full pattern test of item 8. A unit's pass runs 15 words of its own
// (the save's and the put-back's calls among them), each pattern's pass 14
// (its two calls among them). The split of the other words is an estimate:
// the frame with its ten kept registers, the result's test and the item's
// loads 33 (the words the range leaves), the early way out 2, the patterns
// and the record's fields 12, the count's division, the mask 10, the
// failure's stores 8, the normal way out 2, the shared reloads 10.
GUEST_ROUTINE(80115F28, 801160F0) {
  constexpr int kPattern = 14, kUnit = 15 + kPattern, kEarly = 2, kFailure = 8, kNormal = 2, kReloads = 10;
  gx::frame fr(96, 92);
  const u32 sp = fr.sp();
  g::pc(0x80115F5Cu);
  g::charge(33);
  if (result_or(8) != 0) {
    g::charge(kEarly + kReloads);
    gx::skips(12 + 7 + 10 + kUnit + kFailure + kNormal);  // the test
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kEarly);
  const u32 rec = item(8);
  const u32 base = g::rd32(rec + ITEM_BASE);
  const s32 size = g::rds32(rec + ITEM_SIZE);
  const s32 width = g::rds32(rec + ITEM_WIDTH);
  const s32 step = g::rds32(rec + ITEM_STEP);
  const u32 access = g::rd32(rec + ITEM_ACCESS);
  const u32 read = g::rd32(access + ACCESS_READ);
  const u32 write = g::rd32(access + ACCESS_WRITE);
  g::wr16(sp + 16, 0xAA55u);
  g::wr16(sp + 18, 0x55AAu);
  g::charge(12);
  const s32 count = divide(size, step, 0x80115FA8u);
  const u32 mask = width_mask(width);
  g::charge(10);
  if (count <= 0) gx::skips(kUnit);  // no unit
  u32 address = base;
  for (s32 n = 0; n < count; ++n) {
    if (!call_ptr_with(read, 0x80116000u, address)) return;
    const u32 old = g::r(g::V0);
    for (u32 j = 0; j < 2; ++j) {
      g::pc(0x80116010u);
      const u32 p = g::rd16(sp + 16 + 2 * j);  // through a pointer stepping by 2
      if (!call_ptr_with(write, 0x80116018u, address, p)) return;
      if (!call_ptr_with(read, 0x80116024u, address)) return;
      const u32 v = g::r(g::V0);
      g::pc(0x8011602Cu);
      g::charge(10);
      if (((v & mask) & 0xFFFFu) != (p & mask)) {
        g::pc(0x80116050u);
        g::wr32(kItem8Failed, 0xFFFFFFFFu);
        g::wr32(kItem8Address, address);
        g::wr16(kItem8Expected, u16(p & mask));
        g::wr16(kItem8Found, u16(v & mask));
        gx::pass_end(false, 0, kPattern);
        gx::pass_end(false, 0, kUnit);
        g::charge(kFailure + kReloads);
        gx::skips(2 + 11 + kNormal);  // the put-back, the unit's step, the normal way out
        fr.pop();
        g::ret();
        return;
      }
      gx::pass_end(j == 0, 0, kPattern);
    }
    if (!call_ptr_with(write, 0x801160A4u, address, old & 0xFFFFu)) return;
    address += u32(step);
    gx::pass_end(n + 1 < count, 11, kUnit);
  }
  g::charge(kNormal + kReloads);
  gx::skips(kFailure);
  fr.pop();
  g::ret();
}
