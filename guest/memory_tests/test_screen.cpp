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

// The routine's 780 words, in the order of its code (an estimate: the
// description gives the range, the build's 1,087 instructions and the counts
// of an item's steps, not the words of each step): the entry and the build
// (620 words), the dispatch on a0 (5), the item's line (120), page 1 (13),
// the end of the list (12), the exit shared by all three (10). The step
// addresses and call sites lie where these words put them.
enum : int {
  BUILD_WORDS = 620,
  DISPATCH_PAGE1 = 2,  // bltz a0 and its slot
  DISPATCH_END = 3,    // slti, beqz and its slot
  ITEM_WORDS = 120,
  PAGE1_WORDS = 13,
  END_WORDS = 12,
  EXIT_WORDS = 10,  // 8 restores and the sp move, the jr ra pair
};
static_assert(BUILD_WORDS + DISPATCH_PAGE1 + DISPATCH_END + ITEM_WORDS + PAGE1_WORDS + END_WORDS + EXIT_WORDS == 780);

// The build, 620 words that run 1,087 instructions (an estimate of its
// layout: the frame and the loops' set-up, page 1's 18 name records
// straight, a loop of three 16-byte record copies for each group of three
// records, a loop of one pass per item of page 2 that makes its two
// records, one pass per word of the row table and of the marks).
enum : int {
  BUILD_ENTRY = 20,  // the frame (sp, seven saves) and the loops' pointers
  NAME_RECORD = 28,  // a page-1 name record: its name word read, four stores
  COPY_PASS = 12,    // a 16-byte record copied: four loads, four stores
  ITEM_PAIR = 50,    // a page-2 item's name and second-string records
  WORD_PASS = 5,     // a word of the row table or the marks copied
};
static_assert(BUILD_ENTRY + 18 * NAME_RECORD + 3 * COPY_PASS + ITEM_PAIR + 2 * WORD_PASS == BUILD_WORDS);
static_assert(BUILD_ENTRY + 18 * NAME_RECORD + 3 * 3 * COPY_PASS + 7 * ITEM_PAIR + (17 + 4) * WORD_PASS == 1087);

// Three records copied from the program's data, a pass each.
u32 copy_records(u32 at, const u32 (&from)[3]) {
  for (u32 k = 0; k < 3; ++k, at += RECORD) {
    copy_record(at, from[k]);
    gx::counted_pass(k, 3, COPY_PASS);
  }
  return at;
}
// Page-1 name records first..last - 1, straight.
u32 name_records(u32 at, u32 first, u32 last) {
  for (u32 k = first; k < last; ++k, at += RECORD) {
    put_record(at, kPage1Names[k].col, kPage1Names[k].row, 0, g::rd32(kPage1Names[k].word));
    g::charge(NAME_RECORD);
  }
  return at;
}

// Builds both pages and the two table copies in the frame at `sp`.
void build_tables(u32 sp) {
  g::charge(BUILD_ENTRY);
  u32 at = copy_records(sp + PAGE1, kSharedRecords);
  at = name_records(at, 0, 8);
  at = copy_records(at, kPage1Records);
  name_records(at, 8, 18);

  at = copy_records(sp + PAGE2, kSharedRecords);
  for (u32 k = 10; k <= 16; ++k, at += 2 * RECORD) {
    const s32 row = s32(7 + 2 * (k - 10));
    put_record(at, 1, row, 0, g::rd32(name_word(k)));
    put_record(at + RECORD, 21, row, 0, g::rd32(second_word(k)));
    gx::counted_pass(k - 10, 7, ITEM_PAIR);
  }
  for (u32 k = 0; k < kItemCount; ++k) {
    g::wr32(sp + ROWS + 4 * k, g::rd32(kRows + 4 * k));
    gx::counted_pass(k, kItemCount, WORD_PASS);
  }
  for (u32 k = 0; k < 4; ++k) {
    g::wr32(sp + MARKS + 4 * k, g::rd32(kBitMarks + 4 * k));
    gx::counted_pass(k, 4, WORD_PASS);
  }
}

// Reads the inputs until a player-1 input is newly pressed; no bound. A
// pass is 6 words: the call's pair, the read and the branch back with its
// slot (an estimate of its order).
enum : int { WAIT_PASS = 6 };
[[nodiscard]] bool wait_key(u32 site) {
  for (;;) {
    if (!g::call(kReadInputs, site)) return false;
    g::pc(site + 8);
    const bool pressed = g::rd32(kP1Pressed) != 0;
    gx::pass_end(!pressed, WAIT_PASS - 2, WAIT_PASS);
    if (pressed) return true;
  }
}

}  // namespace

// The screen: page 1, every item but 8 through the engine, each item's
// line, the end of the list. Result: the engine's failures summed.
GUEST_ROUTINE(801146D0, 80114748) {
  gx::frame fr(32, 28);
  g::charge(5);
  u32 total = 0;
  if (!call_with(kScreenList, 0x801146E4u, LIST_PAGE1)) return;
  for (u32 i = 0; i < kItemCount; ++i) {
    g::pc(0x801146ECu);
    if (i != 8) {
      if (!call_with(kEngine, 0x801146ECu, i)) return;
      total += g::r(g::V0);
      g::charge(3);
      gx::skips(2);  // item 8's arm
    } else {
      g::charge(2);
      gx::skips(5);  // the engine's arm
    }
    if (!call_with(kScreenList, 0x80114700u, i)) return;
    gx::pass_end(i + 1 < kItemCount, 4, 13);  // the count and the exit test
  }
  if (!call_with(kScreenList, 0x80114718u, LIST_END)) return;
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
  // Every way out branches to the exit (2 words) that restores the saved
  // registers and releases the frame (8); its jr ra pair is the caller's.
  auto leave = [&] {
    g::charge(2 + EXIT_WORDS - 2);
    for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, SAVED_S0 + 4 * u32(i));
    fr.pop();
    g::ret();
  };
  const s32 a = g::rs(g::A0);
  const u32 sp = fr.sp();
  g::pc(0x80114770u);
  build_tables(sp);

  g::charge(DISPATCH_PAGE1);
  if (a < 0) {
    gx::skips(DISPATCH_END + ITEM_WORDS + END_WORDS);
    g::pc(0x801152F0u);
    g::wr32(kPageErrors, 0);
    g::charge(3);
    if (!call_with(kPrintRecords, 0x801152FCu, 24, sp + PAGE1)) return;
    g::charge(4);
    if (!print(0x80115314u, 2, g::rds32(sp + ROWS), ATTR_MARK, kTestingMark)) return;
    // 3 + 4 and the two calls' pairs above, the branch to the exit here.
    static_assert(3 + 2 + 4 + 2 + 2 == PAGE1_WORDS);
    return leave();
  }
  g::charge(DISPATCH_END);
  if (a >= s32(LIST_END)) {
    gx::skips(ITEM_WORDS + PAGE1_WORDS);
    g::pc(0x80115324u);
    g::charge(4);
    if (g::rd32(kPageErrors) != 0) {
      if (!wait_key(0x80115334u)) return;
    } else {
      gx::skips(WAIT_PASS);
    }
    // The test (4), the wait's pass, the branch to the exit.
    static_assert(4 + WAIT_PASS + 2 == END_WORDS);
    return leave();
  }
  gx::skips(PAGE1_WORDS + END_WORDS);

  // The item's line: the header (27), a data-bit mark's pass (23), the
  // address marks' set-up (15) and pass (23), the end of page 1 (3 + 18),
  // the testing mark (2 + 7), the branch to the exit (2).
  enum : int { DATA_PASS = 23, ADDRESS_PASS = 23, PAGE_END = 18, MARK = 7 };
  static_assert(27 + DATA_PASS + 15 + ADDRESS_PASS + 3 + PAGE_END + 2 + MARK + 2 == ITEM_WORDS);
  const u32 i = u32(a);
  g::pc(0x80115110u);
  g::wr32(kPageErrors, g::rd32(kPageErrors) | g::rd16(result(i) + RESULT_ZEROS) | g::rd16(result(i) + RESULT_ONES) |
                           g::rd32(result(i) + RESULT_ADDRESS));
  g::charge(27);

  // Data bits 15 down to 0: a passed mark leaves out the word that picks
  // the failed attribute.
  for (s32 b = 15; b >= 0; --b) {
    g::pc(0x8011517Cu);
    const u32 code =
        ((u32(g::rd16(result(i) + RESULT_ONES)) >> b) & 1u) + 2u * ((u32(g::rd16(result(i) + RESULT_ZEROS)) >> b) & 1u);
    const u32 mark = g::rd32(sp + MARKS + 4 * code);
    const s32 row = g::rds32(sp + ROWS + 4 * i);
    if (code == 0) {
      g::charge(18);
      gx::skips(1);
    } else {
      g::charge(19);
    }
    if (!print(0x801151C8u, 17 - b, row, code == 0 ? ATTR_PASS : ATTR_FAIL, mark)) return;
    gx::pass_end(b > 0, 2, DATA_PASS);  // the branch back and its slot
  }

  // Address bits 21 - step down to 1: a passed mark leaves out the three
  // words that pick the fail mark and attribute.
  g::pc(0x801151D8u);
  g::charge(15);
  if (21 - g::rds32(item(i) + ITEM_STEP) <= 0) gx::skips(ADDRESS_PASS);
  for (s32 n = 21 - g::rds32(item(i) + ITEM_STEP); n > 0; --n) {
    g::pc(0x80115214u);
    const s32 step = g::rds32(item(i) + ITEM_STEP);
    const s32 row = g::rds32(sp + ROWS + 4 * i);
    const bool failed = ((g::rd32(result(i) + RESULT_ADDRESS) >> (u32(n) & 31u)) & 1u) != 0;
    if (failed) {
      g::charge(19);
    } else {
      g::charge(16);
      gx::skips(3);
    }
    if (!print(0x80115260u, 40 - n - step, row, failed ? ATTR_FAIL : ATTR_PASS, failed ? kFailMark : kPassMark)) return;
    gx::pass_end(n > 1, 2, ADDRESS_PASS);  // the branch back and its slot
  }

  // End of page 1: the test of the page's errors (3), the wait's pass, the
  // page's errors cleared (3), the clear's pair, page 2's two moves and
  // pair.
  g::pc(0x80115270u);
  g::charge(3);
  if (i == 9) {
    static_assert(3 + WAIT_PASS + 3 + 2 + 2 + 2 == PAGE_END);
    g::pc(0x8011527Cu);
    g::charge(3);
    if (g::rd32(kPageErrors) != 0) {
      if (!wait_key(0x80115288u)) return;
    } else {
      gx::skips(WAIT_PASS);
    }
    g::pc(0x801152A0u);
    g::wr32(kPageErrors, 0);
    g::charge(3);
    if (!g::call(kClearText, 0x801152ACu)) return;
    g::charge(2);
    if (!call_with(kPrintRecords, 0x801152BCu, 17, sp + PAGE2)) return;
  } else {
    gx::skips(PAGE_END);
  }
  g::pc(0x801152C4u);
  g::charge(2);
  if (i < 16) {
    g::charge(5);
    if (!print(0x801152E0u, 2, g::rds32(sp + ROWS + 4 * (i + 1)), ATTR_MARK, kTestingMark)) return;
  } else {
    gx::skips(MARK);
  }
  leave();
}
