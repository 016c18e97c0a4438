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
// (its two calls among them). The split of the other words is an estimate.
// Up to the unit's loop at 0x80116010 (laid out below): the frame with its
// ten kept registers 11, the result's test 5, the early way out 3, the
// item's fields and the patterns 15, the count's division 7, the mask and
// the count's test 8; the 9 words those leave of the stretch are shared out
// over them by their words (the frame and the division take none), so that
// the early way out charges only the shares of the steps it runs. After the
// loop: the normal way out 3, the failure's stores 10, the shared reloads
// 13, each holding its share of the words no step names there.
constexpr gx::step kItem8HeadSteps[] = {
    {.name = "frame", .fixed = 11},  // sp, ra, fp, s0-s7
    {.name = "result_test", .words = 5}, {.name = "early", .words = 3}, {.name = "fields", .words = 15},
    {.name = "division", .fixed = 7},    {.name = "mask", .words = 8},
};
constexpr gx::layout kItem8Head = gx::lay_out({.first = 0x80115F28u, .last = 0x8011600Cu}, kItem8HeadSteps);

GUEST_ROUTINE(80115F28, 801160F0) {
  constexpr gx::laid<kItem8Head> head;
  constexpr int kPattern = 14, kUnit = 15 + kPattern, kNormal = 3, kFailure = 10, kReloads = 13;
  static_assert(head.end("mask") == 0x80116010u);
  static_assert(gx::words(0x80115F28u, 0x8011600Cu) + kUnit + kNormal + kFailure + kReloads + 2 ==
                gx::words(0x80115F28u, 0x801160F0u));
  gx::frame fr(96, 92);
  const u32 sp = fr.sp();
  head.run("frame");
  g::pc(head.at("result_test"));
  head.run("result_test");
  if (result_or(8) != 0) {
    head.run("early");
    g::charge(kReloads);
    head.skip("fields", "mask");
    gx::skips(kUnit + kNormal + kFailure);  // the test
    fr.pop();
    g::ret();
    return;
  }
  head.skip("early");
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
  head.run("fields");
  const s32 count = divide(size, step, head.at("division"));
  const u32 mask = width_mask(width);
  head.run("mask");
  if (count <= 0) gx::skips(kUnit);  // no unit
  u32 address = base;
  for (s32 n = 0; n < count; ++n) {
    if (!call_ptr_with(read, 0x80116010u, address)) return;
    const u32 old = g::r(g::V0);
    for (u32 j = 0; j < 2; ++j) {
      g::pc(0x80116018u);
      const u32 p = g::rd16(sp + 16 + 2 * j);  // through a pointer stepping by 2
      g::charge(2);
      if (!call_ptr_with(write, 0x80116020u, address, p)) return;
      g::charge(1);
      if (!call_ptr_with(read, 0x8011602Cu, address)) return;
      const u32 v = g::r(g::V0);
      g::pc(0x80116034u);
      g::charge(7);
      if (((v & mask) & 0xFFFFu) != (p & mask)) {
        g::pc(0x80116090u);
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
    if (!call_ptr_with(write, 0x80116050u, address, old & 0xFFFFu)) return;
    address += u32(step);
    gx::pass_end(n + 1 < count, 11, kUnit);
  }
  g::charge(kNormal + kReloads);
  gx::skips(kFailure);
  fr.pop();
  g::ret();
}
