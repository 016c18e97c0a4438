// The two ranking tables and their backup blocks: the reset to the defaults,
// the start-up load (top five rows from backup RAM, the rest from the
// defaults), the save of one table's top five rows, and the ordered insertion
// of a finished game with its place query.
#include "guest/rankings/rankings.h"

using namespace rankings;

namespace {

void put_tag(u32 dst, const char* tag) {
  for (u32 i = 0; i < 4; ++i) g::wr8(dst + i, u8(tag[i]));
  g::charge(8);
}

// Rows from `src` to `dst`, the last row first, five words a row.
void copy_rows_down(u32 dst, u32 src, u32 rows) {
  for (s32 k = s32(rows) - 1; k >= 0; --k) {
    copy_row(dst + u32(k) * ROW_SIZE, src + u32(k) * ROW_SIZE);
    gx::pass_end(k > 0, 5, 15);
  }
}

// Rows [from, to) from `src` to `dst`, in order.
void copy_rows(u32 dst, u32 src, u32 from, u32 to) {
  for (u32 k = from; k < to; ++k) {
    copy_row(dst + k * ROW_SIZE, src + k * ROW_SIZE);
    gx::pass_end(k + 1 < to, 4, 14);
  }
}

// The walk of the insertion and the place query: the index above which the
// new row goes (-1 above all), moving rows down on the way when `move`. A
// pass (an estimate): the row's address 6 words (with the pass's `share`
// of its routine's words that no step names), the ordering, the move's test
// 2 and the row's copy 10 (the insertion only), the count 4.
s32 walk(u32 row, u32 table, bool move, int share) {
  s32 k = s32(kRows) - 1;
  g::charge(3);
  const int move_words = move ? 2 + 10 : 0;
  while (k >= 0) {
    const u32 e = table + u32(k) * ROW_SIZE;
    g::charge(6 + share);
    if (!ranks_above(row, e)) {
      gx::skips(move_words + 4);  // the rest of the pass
      break;
    }
    if (move) {
      g::charge(2);
      if (k > 0)
        copy_row(e, e - ROW_SIZE);
      else
        gx::skips(10);  // the row's copy
    }
    --k;
    gx::pass_end(k >= 0, 4, 6 + share + kRankWords + move_words + 4);
  }
  return k;
}

// The table of selector a1: its test 2 words, each side's address 1.
u32 selected_table() {
  const u32 t = table_of(g::r(g::A1));
  g::charge(2 + 1);
  gx::skips(1);  // the other side's address
  return t;
}

// Load one block's five rows into `table` (the rest from `defaults`); false
// after a tag mismatch, which resets both tables and both blocks. Its words
// (kLoadWords): the tag's clear and the read 12, the tag's four tests 4
// each, the reset's call 2, the two copies' set-up 16 (an estimate: the
// words of the range that no step names), the copies' passes 14 each.
constexpr int kLoadWords = 12 + 4 * 4 + 2 + 16 + 14 + 14;
bool load_one(u32 block, const char* tag, u32 table, u32 defaults, u32 site, bool* ok) {
  *ok = false;
  for (u32 i = 0; i < 4; ++i) g::wr8(kImage + i, 0);
  g::charge(6);
  if (!gx::call4(kBlockRead, site, block, kImage, kLoadBytes, 0)) return false;
  for (u32 i = 0; i < 4; ++i) {
    g::charge(4);
    if (g::rd8(kImage + i) != u8(tag[i])) {
      gx::skips(4 * int(3 - i) + 16 + 14 + 14);  // the later tests, the copies
      if (!g::call(kRankingsReset, site + 0x48u)) return false;
      return true;
    }
  }
  gx::skips(2);  // the reset's call
  g::charge(16);
  copy_rows(table, kImageRows, 0, kSavedRows);
  for (u32 k = kSavedRows; k < kRows; ++k) {
    copy_row(table + k * ROW_SIZE, defaults + k * ROW_SIZE);
    gx::pass_end(k + 1 < kRows, 4, 14);
  }
  *ok = true;
  return true;
}

}  // namespace

// Both tables back to their defaults; the defaults' top five rows into blocks
// 7 and 8, each block written before its table is refilled.
GUEST_ROUTINE(80023BA0, 80023D54) {
  gx::frame fr(24, 16, gx::charged);
  put_tag(kImage, "vdS0");
  copy_rows_down(kImageRows, kDefaults0, kSavedRows);
  if (!gx::call2(kBlockWrite, 0x80023C14u, kBlock0, kImage)) return;
  copy_rows_down(kTable0, kDefaults0, kRows);
  put_tag(kImage, "vdL0");
  copy_rows_down(kImageRows, kDefaults1, kSavedRows);
  if (!gx::call2(kBlockWrite, 0x80023CDCu, kBlock1, kImage)) return;
  copy_rows_down(kRankingTable, kDefaults1, kRows);
  // With the words of the range that the steps' charges do not name (the
  // four copies' set-up, 18 words): an estimate.
  g::charge(3 + 18);
  fr.pop();
  g::ret();
}

// Start-up load of both tables from blocks 7 and 8; a bad tag resets both.
GUEST_ROUTINE(80023D58, 80023FC4) {
  gx::frame fr(24, 16, gx::charged);
  bool ok = false;
  if (!load_one(kBlock0, "vdS0", kTable0, kDefaults0, 0x80023D88u, &ok)) return;
  if (ok) {
    if (!load_one(kBlock1, "vdL0", kRankingTable, kDefaults1, 0x80023EB0u, &ok)) return;
  } else {
    gx::skips(kLoadWords);  // the second block's load
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Saves rows 0-4 of one table (a0 = 0: table 0, else table 1) into its block.
GUEST_ROUTINE(80023FC8, 80024088) {
  gx::frame fr(24, 16, gx::charged);
  const bool first = g::r(g::A0) == 0;
  const u32 table = first ? kTable0 : kRankingTable;
  const u32 tag = first ? kTagString0 : kTagString1;
  const u32 block = first ? kBlock0 : kBlock1;
  // The split between the steps is an estimate: the selector's test 3 words,
  // table 0's three addresses and the branch over the others 5, table 1's
  // three addresses 3; the two copies' set-up 16.
  g::charge(3);
  gx::skips(first ? 3 : 5);  // the other table's addresses
  g::charge((first ? 5 : 3) + 16);
  for (u32 i = 0; i < 4; ++i) {
    g::wr8(kImage + i, g::rd8(tag + i));
    gx::counted_pass(i, 4, 5);
  }
  for (u32 w = 0; w < kSavedRows * ROW_SIZE; w += 4) {
    g::wr32(kImageRows + w, g::rd32(table + w));
    gx::counted_pass(w / 4, kSavedRows * ROW_SIZE / 4, 5);
  }
  if (!gx::call2(kBlockWrite, 0x8002406Cu, block, kImage)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// The place (1-20) that the row at a0 would take in table a1, 21 for none.
GUEST_ROUTINE(8002408C, 80024124) {
  g::pc(0x8002408Cu);
  const s32 k = walk(g::r(g::A0), selected_table(), false, 0);
  g::r(g::V0, u32(k + 2));
  g::charge(2);
  g::ret();
}

// Inserts the row at a0 into table a1 in ranking order; v0 = its place (1-20)
// or 21 when it does not enter (the table then unchanged).
GUEST_ROUTINE(80024128, 80024230) {
  g::pc(0x80024128u);
  const u32 row = g::r(g::A0);
  const u32 table = selected_table();
  // The 3 words of the range that no step names are held by the walk's pass
  // (2) and the row's copy (1), in proportion to their words.
  const s32 k = walk(row, table, true, 2);
  g::charge(3);
  if (k + 1 < s32(kRows)) {
    copy_row(table + u32(k + 1) * ROW_SIZE, row);
    g::charge(1);  // the copy's share
  } else {
    gx::skips(10 + 1);  // the row's copy
  }
  g::r(g::V0, u32(k + 2));
  g::charge(2);
  g::ret();
}
