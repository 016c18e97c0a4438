// The memory-test screen of the power-on self test: a list of the 17 items
// on two pages, each item's line of marks (one per data bit, one per
// address bit, failures in their own attribute) shown as soon as the item
// is tested, and a wait for a key at the end of a page that shows a
// failure. Item 8 shows the result of its run at start-up.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

// The list display's frame: the record tables it builds at every call.
enum : u32 {
  FRAME = 1200,
  PAGE1 = 16,             // 24 text records
  PAGE2 = 400,            // 17 text records
  ROWS = 672,             // copy of the row table
  MARKS = 744,            // copy of the data-bit marks
  SAVED_S0 = FRAME - 28,  // s0-s5, then ra at FRAME - 4
  RECORD = 16,
};
enum : u32 { LIST_PAGE1 = 0xFFFFFFFFu, LIST_END = 17 };

// Page-1 records 3-10 and 14-23: column, row, the word that holds the
// string's address.
struct name_record {
  s32 col, row;
  u32 word;
};
constexpr name_record kPage1Names[] = {
    {1, 7, 0x802BE2A4u},   {20, 7, 0x802BE2A8u},  {1, 9, 0x802BE2ACu},   {20, 9, 0x802BE2B0u},  {1, 11, 0x802BE2B4u},
    {20, 11, 0x802BE2B8u}, {27, 11, 0x802BE2C0u}, {34, 11, 0x802BE2C8u}, {1, 15, 0x802BE2CCu},  {20, 15, 0x802BE2D0u},
    {1, 17, 0x802BE2D4u},  {20, 17, 0x802BE2D8u}, {1, 19, 0x802BE2DCu},  {20, 19, 0x802BE2E0u}, {1, 21, 0x802BE2E4u},
    {20, 21, 0x802BE2E8u}, {1, 25, 0x802BE2ECu},  {20, 25, 0x802BE2F0u},
};

void put_record(u32 at, s32 col, s32 row, u32 attr, u32 text) {
  g::wr32(at + 0, u32(col));
  g::wr32(at + 4, u32(row));
  g::wr32(at + 8, attr);
  g::wr32(at + 12, text);
}
void copy_record(u32 at, u32 from) {
  for (u32 k = 0; k < RECORD; k += 4) g::wr32(at + k, g::rd32(from + k));
}

// The build's 1,087 instructions: a set-up, then one pass of its loops for
// each of the 41 records of the two pages and each of the 21 words of the
// two table copies, each pass ending at its loop's branch back.
enum : int { BUILD_SETUP = 33, BUILD_PASS = 17 };
static_assert(BUILD_SETUP + (24 + 17 + 17 + 4) * BUILD_PASS == 1087);
void build_pass() { g::loop(BUILD_PASS); }

// Builds both pages and the two table copies in the frame at `sp`.
void build_tables(u32 sp) {
  g::charge(BUILD_SETUP);
  u32 at = sp + PAGE1;
  for (u32 from : kSharedRecords) {
    copy_record(at, from);
    at += RECORD;
    build_pass();
  }
  for (u32 k = 0; k < 8; ++k, at += RECORD) {
    put_record(at, kPage1Names[k].col, kPage1Names[k].row, 0, g::rd32(kPage1Names[k].word));
    build_pass();
  }
  for (u32 from : kPage1Records) {
    copy_record(at, from);
    at += RECORD;
    build_pass();
  }
  for (u32 k = 8; k < 18; ++k, at += RECORD) {
    put_record(at, kPage1Names[k].col, kPage1Names[k].row, 0, g::rd32(kPage1Names[k].word));
    build_pass();
  }

  at = sp + PAGE2;
  for (u32 from : kSharedRecords) {
    copy_record(at, from);
    at += RECORD;
    build_pass();
  }
  for (u32 k = 10; k <= 16; ++k) {
    const s32 row = s32(7 + 2 * (k - 10));
    put_record(at, 1, row, 0, g::rd32(name_word(k)));
    build_pass();
    put_record(at + RECORD, 21, row, 0, g::rd32(second_word(k)));
    build_pass();
    at += 2 * RECORD;
  }
  for (u32 k = 0; k < kItemCount; ++k) {
    g::wr32(sp + ROWS + 4 * k, g::rd32(kRows + 4 * k));
    build_pass();
  }
  for (u32 k = 0; k < 4; ++k) {
    g::wr32(sp + MARKS + 4 * k, g::rd32(kBitMarks + 4 * k));
    build_pass();
  }
}

// Reads the inputs until a player-1 input is newly pressed; no bound.
[[nodiscard]] bool wait_key(u32 site) {
  for (;;) {
    if (!g::call(kReadInputs, site)) return false;
    g::pc(site + 8);
    g::charge(4);
    if (g::rd32(kP1Pressed) != 0) return true;
    g::tick();
  }
}

}  // namespace

// The screen: page 1, every item but 8 through the engine, each item's
// line, the end of the list. Result: the engine's failures summed.
GUEST_ROUTINE(801146D0, 80114748) {
  gx::frame fr(32, 28);
  g::charge(5);
  u32 total = 0;
  if (!call_with(kScreenList, 0x801146ECu, LIST_PAGE1)) return;
  for (u32 i = 0; i < kItemCount; ++i) {
    g::pc(0x801146F4u);
    if (i != 8) {
      if (!call_with(kEngine, 0x801146FCu, i)) return;
      total += g::r(g::V0);
      g::charge(3);
      gx::skips(2);  // item 8's arm
    } else {
      g::charge(2);
      gx::skips(5);  // the engine's arm
    }
    if (!call_with(kScreenList, 0x80114710u, i)) return;
    gx::pass_end(i + 1 < kItemCount, 4, 13);  // the count and the exit test
  }
  if (!call_with(kScreenList, 0x80114724u, LIST_END)) return;
  g::r(g::V0, total);
  g::charge(7);
  fr.pop();
  g::ret();
}

// The list display: a0 < 0 draws page 1, 0..16 shows item a0's line,
// 17 or more ends the list.
GUEST_ROUTINE(8011474C, 80115378) {
  gx::frame fr(FRAME, FRAME - 4);
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, SAVED_S0 + 4 * u32(i));
  auto restore_saved = [&] {
    for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, SAVED_S0 + 4 * u32(i));
  };
  const s32 a = g::rs(g::A0);
  const u32 sp = fr.sp();
  g::pc(0x80114770u);
  build_tables(sp);

  if (a < 0) {
    g::pc(0x80114F00u);
    g::wr32(kPageErrors, 0);
    g::charge(3);
    if (!call_with(kPrintRecords, 0x80114F0Cu, 24, sp + PAGE1)) return;
    g::charge(4);
    if (!print(0x80114F20u, 2, g::rds32(sp + ROWS), ATTR_MARK, kTestingMark)) return;
    g::charge(10);
    restore_saved();
    fr.pop();
    g::ret();
    return;
  }
  if (a >= s32(LIST_END)) {
    g::pc(0x80114F40u);
    g::charge(4);
    if (g::rd32(kPageErrors) != 0) {
      if (!wait_key(0x80114F50u)) return;
    }
    g::charge(10);
    restore_saved();
    fr.pop();
    g::ret();
    return;
  }

  const u32 i = u32(a);
  g::pc(0x80114F80u);
  g::wr32(kPageErrors, g::rd32(kPageErrors) | g::rd16(result(i) + RESULT_ZEROS) | g::rd16(result(i) + RESULT_ONES) |
                           g::rd32(result(i) + RESULT_ADDRESS));
  g::charge(27);

  // Data bits 15 down to 0.
  for (s32 b = 15; b >= 0; --b) {
    g::pc(0x80114FF0u);
    const u32 code =
        ((u32(g::rd16(result(i) + RESULT_ONES)) >> b) & 1u) + 2u * ((u32(g::rd16(result(i) + RESULT_ZEROS)) >> b) & 1u);
    const u32 mark = g::rd32(sp + MARKS + 4 * code);
    const s32 row = g::rds32(sp + ROWS + 4 * i);
    g::charge(code == 0 ? 20 : 21);
    if (!print(0x80115060u, 17 - b, row, code == 0 ? ATTR_PASS : ATTR_FAIL, mark)) return;
    if (b > 0) g::tick();  // the branch back
  }

  // Address bits 21 - step down to 1.
  g::pc(0x80115090u);
  g::charge(15);
  for (s32 n = 21 - g::rds32(item(i) + ITEM_STEP); n > 0; --n) {
    g::pc(0x801150B0u);
    const s32 step = g::rds32(item(i) + ITEM_STEP);
    const s32 row = g::rds32(sp + ROWS + 4 * i);
    const bool failed = ((g::rd32(result(i) + RESULT_ADDRESS) >> (u32(n) & 31u)) & 1u) != 0;
    g::charge(failed ? 21 : 18);
    if (!print(0x80115110u, 40 - n - step, row, failed ? ATTR_FAIL : ATTR_PASS, failed ? kFailMark : kPassMark)) return;
    if (n > 1) g::tick();  // the branch back
  }

  // End of page 1.
  g::pc(0x80115140u);
  g::charge(3);
  if (i == 9) {
    g::charge(3);
    if (g::rd32(kPageErrors) != 0) {
      if (!wait_key(0x80115158u)) return;
    }
    g::pc(0x80115178u);
    g::wr32(kPageErrors, 0);
    g::charge(3);
    if (!g::call(kClearText, 0x80115180u)) return;
    g::charge(2);
    if (!call_with(kPrintRecords, 0x8011518Cu, 17, sp + PAGE2)) return;
  }
  g::pc(0x801151A0u);
  g::charge(2);
  if (i < 16) {
    g::charge(5);
    if (!print(0x801151C0u, 2, g::rds32(sp + ROWS + 4 * (i + 1)), ATTR_MARK, kTestingMark)) return;
  }
  g::charge(10);
  restore_saved();
  fr.pop();
  g::ret();
}
