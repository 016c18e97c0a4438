// The sum-check pages of the system layer's test menu: one adds up the bytes
// of the memory behind the K4F6 register block item by item, the other the
// bytes of the two data ROMs, 4,096 addresses a frame, with the message line
// as a progress marker and a coloured verdict for every finished item.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

namespace {

// What tells the two pages apart.
struct sum_page {
  u32 count;      // s32 word: items of the page
  u32 table;      // word: address of the expected {low, high} halfword pairs
  u32 item;       // s32 word: item in progress
  u32 position;   // s32 word
  u32 sums_low;   // u16 per item
  u32 sums_high;  // u16 per item
  u32 records;    // the page's text records
  s32 first_row;  // row of item 0's low sum
  s32 next_state;
};

constexpr sum_page kK4f6Page{
    kK4f6SumCount, kK4f6SumTable, kK4f6SumItem, kK4f6SumPosition, kK4f6SumsLow, kK4f6SumsHigh, kK4f6SumRecords, 8, 7};
constexpr sum_page kRomPage{
    kRomSumCount, kRomSumTable, kRomSumItem, kRomSumPosition, kRomSumsLow, kRomSumsHigh, kRomSumRecords, 12, 9};

// Starter of a sum page (both have the same code at their own addresses):
// position, item and sums to 0, the page's records, the expected sums in
// column 17, the message line with its band on row 25, then the step's state.
// The split of the 91 words between the steps is an estimate: eight of the
// frame, the count's load and the two stores; six of the clearing loop's
// set-up and entry test, six of its pass; two after the records; thirteen
// of the printing loop's set-up and entry test (the count read again), 26 of
// its pass (the rows, the two prints and the branch back); five after the
// message line's calls. The places are plausible ones, laid out by that split.
void start_sum_page(u32 base, const sum_page& p) {
  constexpr int kClearPass = 6, kPrintPass = 4 + 6 + 4 + 6 + 6;
  gx::frame fr(32, 28);
  g::charge(3);  // the frame
  g::pc(base + 0x0C);
  const s32 n = g::rds32(p.count);
  g::wr32(p.item, 0);
  g::wr32(p.position, 0);
  g::charge(5);
  g::pc(base + 0x20);
  g::charge(6);
  if (n <= 0) gx::skips(kClearPass);  // the clearing loop's pass
  for (s32 i = 0; i < n; ++i) {
    g::wr16(p.sums_low + 2u * u32(i), 0);
    g::wr16(p.sums_high + 2u * u32(i), 0);
    gx::pass_end(i + 1 < n, kClearPass, kClearPass);
  }
  if (!clear_text(base + 0x50)) return;
  if (!print_records(base + 0x60, 2 * n + 2, p.records)) return;
  g::pc(base + 0x68);
  g::charge(3 + 13);
  if (g::rds32(p.count) <= 0) gx::skips(kPrintPass);  // the printing loop's pass
  for (s32 i = 0; i < g::rds32(p.count); ++i) {
    g::pc(base + 0xA8);
    const s32 row = p.first_row + 4 * i;
    g::charge(4);
    if (!print_hex4(base + 0xC8, 17, row, 0, g::rd16(g::rd32(p.table) + 4u * u32(i)))) return;
    g::pc(base + 0xD0);
    g::charge(4);
    if (!print_hex4(base + 0xF0, 17, row + 2, 0, g::rd16(g::rd32(p.table) + 4u * u32(i) + 2u))) return;
    g::pc(base + 0xF8);
    gx::pass_end(i + 1 < g::rds32(p.count), 6, kPrintPass);
  }
  if (!g::call(kMsgShow, base + 0x110)) return;
  if (!call4(kMsgPlace, base + 0x124, 4, 25, ATTR_MESSAGE, 0, 3)) return;
  if (!call4(kMsgSelect, base + 0x130, 0, 0, 0, 0, 1)) return;   // the idle sequence
  if (!call4(kPieceLine, base + 0x148, 4, 25, 0x20, 0)) return;  // 32 pieces rightwards
  g::pc(base + 0x150);
  g::wr32(kPageState, u32(p.next_state));
  g::r(g::V0, 0);
  g::charge(5);
  fr.pop();
  g::ret();
}

// The verdict of every finished item: each sum in column 23 and the pass or
// fail text in column 28, in the pass or fail attribute.
// Each item's pass: per sum 12 words before the hex print's arguments, 2
// between the two prints, the prints' arguments and pairs; 3 of the step and
// the branch back. From `at`: the set-up 2, the two sums' 26 each, the step.
constexpr int kHalfWords = 12 + 6 + 2 + 6, kResultPass = 2 * kHalfWords + 3;
// The way back to the menu. The shared end holds 80 words: the message's
// placing 5, the results' set-up 2 and pass, the leave test 8, the way back.
constexpr int kWayBack = 2 + 5 + 3;
[[nodiscard]] bool show_results(u32 at, const sum_page& p) {
  g::pc(at);
  g::charge(2);
  bool again = 0 < g::rds32(p.item);
  if (!again) gx::skips(kResultPass);  // no item finished yet
  for (s32 i = 0; again; ++i) {
    for (u32 half = 0; half < 2; ++half) {
      const u32 at_half = at + 8 + 4 * kHalfWords * half;
      g::pc(at_half);
      const s32 row = p.first_row + 4 * i + 2 * s32(half);
      const u16 s = g::rd16((half ? p.sums_high : p.sums_low) + 2u * u32(i));
      const bool ok = s == g::rd16(g::rd32(p.table) + 4u * u32(i) + 2u * half);
      const u32 attr = ok ? ATTR_PASS : ATTR_FAIL;
      g::charge(12);
      if (!print_hex4(at_half + 4 * (12 + 4), 23, row, attr, s)) return false;
      g::pc(at_half + 4 * (12 + 6));
      g::charge(2);
      if (!print_string(at_half + 4 * (12 + 6 + 2 + 4), 28, row, attr, ok ? kSumPassText : kSumFailText)) return false;
    }
    g::pc(at + 8 + 4 * 2 * kHalfWords);
    again = i + 1 < g::rds32(p.item);
    gx::pass_end(again, 3, kResultPass);
  }
  return true;
}

// The end of both steps, from its first word `at`: place the marker (its
// three moves before the call), show the verdicts, the leave test; the
// return's v0 at `at` + 80 words.
[[nodiscard]] bool finish_step(u32 at, const sum_page& p, s32 progress) {
  if (!call4(kMsgPlace, at + 12, u32(progress + 4), 25, ATTR_MESSAGE, 0, 3)) return false;
  const u32 results = at + 20;
  if (!show_results(results, p)) return false;
  const u32 leave = results + 4 * (2 + kResultPass);
  g::pc(leave);
  g::charge(8);
  if (leave_pressed()) {
    if (!back_to_test_menu(leave + 32, leave + 32 + 16)) return false;
    g::charge(1);
  } else {
    gx::skips(kWayBack);  // the way back to the menu
  }
  g::pc(at + 4 * 80);
  g::r(g::V0, 0);
  return true;
}

}  // namespace

// Starter of the K4F6 sum page (state 6).
GUEST_ROUTINE(801115E4, 8011174C) { start_sum_page(0x801115E4u, kK4f6Page); }

// Step of the K4F6 sum page (state 7): 4,096 addresses of the current item,
// each a 32-bit word read as two halves through the shift register. The
// split of the 193 words between the steps is an estimate (only the range
// is given): the frame 3, the item 8 and its test 3; the two chip calls with
// 9 words before them, the flag and the loop's set-up 7, a pass 30 (3 to the
// second shift, 2 to the high half's read, 10 to the low half's, 15 from
// there), 4 before the last acknowledge and the jump over the hiding 5; the
// hiding 6; the message step 6; the progress 7 with the divide; the shared
// end 80; the reloads 8 and the return's pair. The 9 words the steps leave
// of the range are shared out over the steps outside the pass and the shared
// end (whose words are their own), so that a finished page, which hides the
// message, charges only the shares of the steps it runs.
constexpr gx::step kK4f6StepSteps[] = {
    {.name = "frame", .fixed = 3},        {.name = "item", .words = 8},          {.name = "item_test", .words = 3},
    {.name = "ack", .words = 5},          {.name = "ack_call", .fixed = 2},      {.name = "setup", .words = 4},
    {.name = "setup_call", .fixed = 2},   {.name = "flag", .words = 7},          {.name = "shift_high", .fixed = 3},
    {.name = "shift_low", .fixed = 2},    {.name = "high", .fixed = 10},         {.name = "low", .fixed = 15},
    {.name = "last_ack", .words = 4},     {.name = "last_ack_call", .fixed = 2}, {.name = "over_hiding", .words = 5},
    {.name = "hide", .words = 4},         {.name = "hide_call", .fixed = 2},     {.name = "message", .words = 4},
    {.name = "message_call", .fixed = 2}, {.name = "progress", .words = 7},      {.name = "end", .fixed = 80},
    {.name = "reloads", .words = 8},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kK4f6Step = gx::lay_out({.first = 0x80111750u, .last = 0x80111A50u}, kK4f6StepSteps);

GUEST_ROUTINE(80111750, 80111A50) {
  constexpr gx::laid<kK4f6Step> lay;
  constexpr int kPass = lay.steps("shift_high", "low");
  gx::frame fr(40, 36);
  lay.run("frame");
  g::pc(lay.at("item"));
  const u32 item = u32(g::rds32(kK4f6SumPosition) >> 21) & 3u;
  g::wr32(kK4f6SumItem, item);
  lay.run("item");
  lay.run("item_test");
  if (s32(item) < g::rds32(kK4f6SumCount)) {
    lay.run("ack");
    if (!g::call(kK4f6Ack, lay.at("ack_call"))) return;  // K4F6 acknowledge
    lay.run("setup");
    if (!g::call(kK3p7Setup, lay.at("setup_call"))) return;  // K3P7 register set-up
    g::pc(lay.at("flag"));
    gx::io_wr16(kK4f6Flag, 0);
    lay.run("flag");
    const u32 high = kK4f6SumsHigh + 2u * item, low = kK4f6SumsLow + 2u * item;
    for (s32 k = 0; k < kSumPassesPerFrame; ++k) {
      g::pc(lay.at("shift_high"));
      const s32 p = g::rds32(kK4f6SumPosition);
      gx::io_wr16(kK4f6Shift, u32(p >> 16));
      lay.run("shift_high");
      g::pc(lay.at("shift_low"));
      gx::io_wr16(kK4f6Shift, u32(p));
      lay.run("shift_low");
      g::pc(lay.at("high"));
      const u16 hi = gx::io_rd16(kK4f6High);
      g::wr32(kK4f6SumPosition, u32(p + 1));
      g::wr16(high, u16(g::rd16(high) + (hi >> 8) + (hi & 0xFFu)));
      lay.run("high");
      g::pc(lay.at("low"));
      const u16 lo = gx::io_rd16(kK4f6Low);
      g::wr16(low, u16(g::rd16(low) + (lo >> 8) + (lo & 0xFFu)));
      gx::pass_end(k + 1 < kSumPassesPerFrame, lay.with("low"), kPass);
    }
    lay.run("last_ack");
    if (!g::call(kK4f6Ack, lay.at("last_ack_call"))) return;
    lay.run("over_hiding");
    lay.skip("hide", "hide_call");  // the hiding
  } else {
    lay.skip("ack", "over_hiding");  // the summing
    lay.run("hide");
    if (!g::call(kMsgHide, lay.at("hide_call"))) return;
  }
  lay.run("message");
  if (!g::call(kMsgStep, lay.at("message_call"))) return;
  // Progress: the position over count x 65536, 0 to 32 along the band: the
  // division and its zero test before the break 7 at its third word, five
  // words from there.
  const u32 divisor = g::rd32(kK4f6SumCount) << 16;
  lay.lead("progress");
  const s32 q = gx::div_checked(g::rd32(kK4f6SumPosition), divisor, lay.site("progress"), 36 + 1);
  g::charge(5);
  if (!finish_step(lay.at("end"), kK4f6Page, q)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// Starter of the data-ROM sum page (state 8).
GUEST_ROUTINE(80111A54, 80111BBC) { start_sum_page(0x80111A54u, kRomPage); }

// Step of the data-ROM sum page (state 9): 4,096 halfwords of the current
// data ROM. The position is raised before the address is formed, so ROM 0 is
// read from offset 2 on and its offset 0 last, through the mirror 16 MB up;
// ROM 1 likewise. The split of the 188 words between the steps is an
// estimate (only the range is given): the frame 3, the item 8 and its test
// 3, the sums' addresses 4; a pass 22 (8 to the read, 14 from there) and the
// jump over the hiding 6; the hiding 6; the message step 6; the count's test
// 13 and either shift 9; the shared end 80; the reloads 10 and the return's
// pair. The 7 words the steps leave of the range are shared out over the
// steps outside the pass and the shared end (whose words are their own), so
// that a finished page, which hides the message, charges only the shares of
// the steps it runs.
constexpr gx::step kRomStepSteps[] = {
    {.name = "frame", .fixed = 3},         {.name = "item", .words = 8},          {.name = "item_test", .words = 3},
    {.name = "sums", .words = 4},          {.name = "read", .fixed = 8},          {.name = "sum", .fixed = 14},
    {.name = "over_hiding", .words = 6},   {.name = "hide", .words = 4},          {.name = "hide_call", .fixed = 2},
    {.name = "message", .words = 4},       {.name = "message_call", .fixed = 2},  {.name = "count_test", .words = 13},
    {.name = "one_rom_shift", .words = 9}, {.name = "two_rom_shift", .words = 9}, {.name = "end", .fixed = 80},
    {.name = "reloads", .words = 10},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kRomStep = gx::lay_out({.first = 0x80111BC0u, .last = 0x80111EACu}, kRomStepSteps);

GUEST_ROUTINE(80111BC0, 80111EAC) {
  constexpr gx::laid<kRomStep> lay;
  constexpr int kPass = lay.steps("read", "sum");
  gx::frame fr(40, 36);
  lay.run("frame");
  g::pc(lay.at("item"));
  const u32 item = u32(g::rds32(kRomSumPosition) >> 23) & 3u;
  g::wr32(kRomSumItem, item);
  lay.run("item");
  lay.run("item_test");
  if (s32(item) < g::rds32(kRomSumCount)) {
    const u32 high = kRomSumsHigh + 2u * item, low = kRomSumsLow + 2u * item;
    lay.run("sums");
    for (s32 k = 0; k < kSumPassesPerFrame; ++k) {
      g::pc(lay.at("read"));
      const u32 p = g::rd32(kRomSumPosition) + 1;
      g::wr32(kRomSumPosition, p);
      const u32 addr = item == 0 ? kDataRomBank0 + 2u * p : kDataRom1 + 0xFF000000u + 2u * p;
      lay.run("read");
      g::pc(lay.at("sum"));
      const u16 x = g::rd16(addr);
      g::wr16(high, u16(g::rd16(high) + (x >> 8)));
      g::wr16(low, u16(g::rd16(low) + (x & 0xFFu)));
      gx::pass_end(k + 1 < kSumPassesPerFrame, lay.with("sum"), kPass);
    }
    lay.run("over_hiding");
    lay.skip("hide", "hide_call");  // the hiding
  } else {
    lay.skip("sums", "over_hiding");  // the summing
    lay.lead("hide", 4);
    if (!g::call(kMsgHide, lay.at("hide_call"))) return;
  }
  lay.lead("message", 4);
  if (!g::call(kMsgStep, lay.at("message_call"))) return;
  // Progress: the position over 2^18 (one ROM) or 2^19, 0 to 32.
  g::pc(lay.at("count_test"));
  const s32 pos = g::rds32(kRomSumPosition);
  const bool one_rom = g::rds32(kRomSumCount) == 1;
  const s32 q = one_rom ? pos / (1 << 18) : pos / (1 << 19);
  lay.run("count_test");
  lay.run_if(one_rom, "one_rom_shift");
  lay.run_if(!one_rom, "two_rom_shift");
  if (!finish_step(lay.at("end"), kRomPage, q)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}
