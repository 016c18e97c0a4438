// The object viewer over the object pool, used while play is paused: lists
// of the live records of two kinds, the page of the selected record, the
// close, and the step that moves the selection, moves and turns the record
// and cycles the step sizes; plus the object panel of seventeen fields.
#include "guest/debug_overlay/debug_overlay.h"
#include "guest/object_pool/object_pool.h"

using namespace debug_overlay;
using object_pool::REC_FLAGS;
using object_pool::REC_NEXT;

namespace {

bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return gx::call4(kPrint, site, u32(col), u32(row), text, attr);
}
bool hex(u32 site, s32 col, s32 row, u32 value, s32 digits, u32 attr) {
  return gx::call5(kPrintHex, site, u32(col), u32(row), value, u32(digits), attr);
}

// The split between the steps of the list builders is an estimate: the
// frame and the two stores 5 words, the cursor's start 2, the end's test 3,
// the close's pair 2, the reloads 3; a record's pass 64 (65 where the kind's
// test is a compare): the search's entry test 2, its loop 24, the stop's
// test 2, the count's test 5, the kind's test 20 (21), the store 6, the next
// index 3, the branch back 2; a searched record's pass 24: its address and
// flags 12, the live tests 7, the next index and the branch back 5.
constexpr int kSearchWords = 24;

// The first live record from index `at` on along the active list (-1: none).
s32 next_live(s32 at) {
  g::charge(2);
  if (at < 0) {
    gx::skips(kSearchWords);  // the search
    return -1;
  }
  for (s32 i = at;;) {
    const u32 fl = g::rd16(object_pool::record(i) + REC_FLAGS);
    g::charge(19);
    if ((fl & 0x0001) && !(fl & 0x8000)) {
      gx::skips(5);  // the next index and the branch back
      return i;
    }
    i = object_pool::next_index(object_pool::record(i));
    if (i < 0) {
      g::charge(5);
      return -1;
    }
    gx::loop_pass(5, kSearchWords);
  }
}

// A list of the live records whose word +24 passes `take`, at most 64 of
// them in active-list order; an empty list closes the viewer at once.
// `take_words` is the kind's test.
void build_list(bool (*take)(u32), int take_words, u32 site) {
  gx::frame fr(24, 16);
  g::wr32(kViewCount, 0);
  g::wr32(kViewPos, 0);
  g::charge(5);
  s32 cur = object_pool::first_active();
  g::charge(2);
  const int rest = take_words + 6 + 3 + 2;  // the kind's test, the store, the next index, the branch back
  for (;;) {
    cur = next_live(cur);
    g::charge(2);
    if (cur < 0) {
      gx::skips(5 + rest);  // the count's test and the rest of the pass
      break;
    }
    const s32 count = g::rds32(kViewCount);
    g::charge(5);
    if (count >= kViewMax) {
      gx::skips(rest);  // the rest of the pass
      break;
    }
    g::charge(take_words);
    if (take(g::rd32(object_pool::record(cur) + 24))) {
      g::wr16(kViewList + 2u * u32(count), u16(cur));
      g::wr32(kViewCount, u32(count + 1));
      g::charge(6);
    } else {
      gx::skips(6);  // the store
    }
    cur = object_pool::next_index(object_pool::record(cur));
    g::charge(3);
    gx::loop_pass(2, 2 + kSearchWords + 2 + 5 + rest);
  }
  g::charge(3);
  if (g::rds32(kViewCount) == 0) {
    if (!g::call(kViewerClose, site)) return;
  } else {
    gx::skips(2);  // the close's pair
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// The value of a float column: the integer as a float, divided by the scale.
u32 scaled(s32 v, u32 scale) { return (g::fs::cvt(v) / g::rdf(scale)).bits; }

// Q14 product truncated toward zero.
s32 q14(s32 sine, s32 s) {
  s32 p = s32(u32(sine) * u32(s));
  gx::host_multiplies(1);
  g::charge(3 + 2);  // the multiply's extra cycles; its two words
  if (p < 0) {
    p += 0x3FFF;
    g::charge(1);
  } else {
    gx::skips(1);  // the raise of a negative product
  }
  return p >> 14;
}

// Steps 6-10 of the viewer step on the selected record r: its mark, the
// selected id, the panel, and the moves and turn by the held buttons (s0 the
// move step, s1 the turn step); false while an unwind passes.
// The split between the steps is an estimate: the mark and the id 14 words,
// the panel's test 3 and call 3; the step's test 3, the unit step 2, the
// turned steps 28; the held test 3, the arm with it held 32 (four tests of 3
// words, each move 5), the arm without 52 (four tests, each pair of moves
// 10).
constexpr int kEditWords = 14 + 3 + 3 + 3 + 2 + 28 + 3 + 32 + 52;
bool edit_selected(u32 r) {
  g::r(g::S2, r);
  g::wr32(r + OBJ_STATE_FLAGS, g::rd32(r + OBJ_STATE_FLAGS) | OBJF_VIEWER_SELECTED);
  g::wr16(kSelectedId, g::rd16(r + REC_ID));
  g::charge(14 + 3);
  if (g::rd32(kFlowFlags) & FL_PANEL) {
    if (!gx::call_args(kObjectPanel, 0x800D2324u, 1, g::r(g::S2) + 24)) return false;
  } else {
    gx::skips(3);  // the panel's call
  }
  const s32 s = g::rs(g::S0);
  const u32 t = g::r(g::S1);
  const u32 R = g::r(g::S2);
  s32 sin_step, cos_step;
  g::charge(3);
  if (s == 1) {
    sin_step = 0;
    cos_step = 1;
    g::charge(2);
    gx::skips(28);  // the turned steps
  } else {
    gx::skips(2);  // the unit step
    const u32 a = g::rd16(kViewAngleY);
    sin_step = q14(g::rds16(kSineTable + 2 * a), s);
    cos_step = q14(g::rds16(kSineTable + 2 * ((a + 0x4000) & 0xFFFF)), s);
    g::charge(22);
  }
  auto add32 = [](u32 addr, s32 d) {
    g::wr32(addr, g::rd32(addr) + u32(d));
    g::charge(5);
  };
  auto add16 = [](u32 addr, u32 d) {
    g::wr16(addr, u16(g::rd16(addr) + d));
    g::charge(5);
  };
  // A held button's test; a button not held leaves out its moves' words.
  auto held = [](u32 bit, int moves) {
    g::charge(3);
    const bool on = (g::rd16(kP2Held) & bit) != 0;
    if (!on) gx::skips(moves);
    return on;
  };
  if (held(0x0004, 32)) {
    gx::skips(52);  // the arm without the button
    if (held(0x0020, 5)) add16(R + 250, 0u - t);
    if (held(0x0010, 5)) add16(R + 250, t);
    if (held(0x0080, 5)) add32(R + 196, s);
    if (held(0x0040, 5)) add32(R + 196, -s);
  } else {
    if (held(0x0020, 10)) {
      add32(R + 192, -cos_step);
      add32(R + 200, sin_step);
    }
    if (held(0x0010, 10)) {
      add32(R + 192, cos_step);
      add32(R + 200, -sin_step);
    }
    if (held(0x0080, 10)) {
      add32(R + 192, -sin_step);
      add32(R + 200, -cos_step);
    }
    if (held(0x0040, 10)) {
      add32(R + 192, sin_step);
      add32(R + 200, cos_step);
    }
  }
  return true;
}

// Rows 10-17 of the page from the selected record (s0 = its word +24); false
// while an unwind passes. The split between the steps is an estimate: the
// name 6 words; each hexadecimal column a loop of a set-up word and a pass
// of 15 (the field's address and load 4, the print 7, the step and the
// branch back 4); each float column one of a set-up word and a pass of 27
// (the field, its conversion and division 15, the print 8, the step and the
// branch back 4); the flags' row 12: 106 words in all.
constexpr int kRecordRows = 6 + 2 * (1 + 15) + 2 * (1 + 27) + 12;
bool record_rows() {
  const u32 rec = g::r(g::S0) - 24;
  if (!print(0x800D1B60u, 1, 10, g::rd32(rec + 28), ATTR_TEXT)) return false;
  auto mark = [](u32 k, int words) { gx::pass_end(k < 2, 4, words); };
  g::charge(1);
  for (u32 k = 0; k < 3; ++k) {
    const u32 rec_k = g::r(g::S0) - 24;
    g::charge(4);
    if (!hex(0x800D1B90u, 1, s32(11 + k), g::rd32(rec_k + 192 + 4 * k), 8, ATTR_NUMBER)) return false;
    mark(k, 15);
  }
  g::charge(1);
  for (u32 k = 0; k < 3; ++k) {
    const u32 rec_k = g::r(g::S0) - 24;
    g::pc(0x800D1BACu);
    const u32 v = scaled(g::rds32(rec_k + 192 + 4 * k), kPosScale);
    g::charge(15);
    if (!call6(kPrintFloat, 0x800D1C00u, 9, s32(11 + k), v, 7, 2, ATTR_NUMBER)) return false;
    mark(k, 27);
  }
  g::charge(1);
  for (u32 k = 0; k < 3; ++k) {
    const u32 rec_k = g::r(g::S0) - 24;
    g::charge(4);
    if (!hex(0x800D1C40u, 5, s32(14 + k), u32(s32(g::rds16(rec_k + 248 + 2 * k))), 4, ATTR_NUMBER)) return false;
    mark(k, 15);
  }
  g::charge(1);
  for (u32 k = 0; k < 3; ++k) {
    const u32 rec_k = g::r(g::S0) - 24;
    g::pc(0x800D1C5Cu);
    const u32 v = scaled(g::rds16(rec_k + 248 + 2 * k), kAngleScale);
    g::charge(15);
    if (!call6(kPrintFloat, 0x800D1CB0u, 9, s32(14 + k), v, 6, 1, ATTR_NUMBER)) return false;
    mark(k, 27);
  }
  g::charge(5);
  return hex(0x800D1CF0u, 1, 17, g::rd32(g::r(g::S0)), 8, ATTR_NUMBER);
}

}  // namespace

// The page of the selected position: rows 9-17. A list entry outside the
// pool names no record: row 9 and the lead of row 10 are printed, the
// record's name and fields are not.
GUEST_ROUTINE(800D1A10, 800D1D0C) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 32);
  fr.keep(g::S1, 36);
  const s32 p = g::rds16(kViewList + 2u * g::rd32(kViewPos));
  g::r(g::S0, object_pool::record(p) + 24);  // fields addressed from word +24
  g::r(g::S1, u32(p));
  // The split between the steps is an estimate: the frame, the entry and
  // its record's address 25 words; the prints of row 9 and the lead of row
  // 10 55 (the arguments' loads and the mode's label beside the calls'
  // moves); the record's rows 106 (above); the reloads 4. The calls stand
  // where those words lay them, each after its moves.
  g::charge(25);
  if (!gx::call5(kPrintDec, 0x800D1A88u, 1, 9, g::rd32(kViewPos) + 1, 2, ATTR_NUMBER)) return;
  g::charge(3);
  if (!gx::call4(kPutTile, 0x800D1AACu, 3, 9, 0x2F, ATTR_TEXT)) return;
  if (!gx::call5(kPrintDec, 0x800D1AC8u, 4, 9, g::rd32(kViewCount), 2, ATTR_TEXT)) return;
  g::charge(3);
  if (!gx::call5(kPrintDec, 0x800D1AF0u, 7, 9, g::r(g::S1), 3, ATTR_NUMBER)) return;
  g::charge(2);
  const u32 mode = g::rd32(kViewMode) & 3;
  g::charge(8);
  if (!print(0x800D1B30u, 11, 9, g::rd32(kModeTable + 12 * mode), ATTR_NUMBER)) return;
  if (!print(0x800D1B48u, 1, 10, kNameLead, ATTR_TEXT)) return;
  if (!object_pool::in_pool(p)) gx::skips(kRecordRows);  // the record's rows
  if (object_pool::in_pool(p) && !record_rows()) return;
  fr.restore(g::S0, 32);
  fr.restore(g::S1, 36);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Close the viewer: unmark the selected record, viewer bit off, page blanked.
// The split of the 155 words is an estimate (only the range is given): the
// frame 4 and the count's test 4; the unmark, the position's entry 6 and the
// record's address and the bit's clear 19; the flag's clear 4; each of the
// nine rows its own loop, 2 words of set-up and a cell's pass 10 (the four
// arguments, the call's pair, the step and the branch back 4); the reloads
// 3. The 5 words the steps leave of the range are shared out over the steps
// outside the rows by their words, so that a close with nothing listed
// charges only the shares of the steps it runs.
constexpr int kRowWords = 2 + 10;  // a row's set-up and its cell's pass
constexpr gx::step kCloseSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0 (the column), s1 (the row)
    {.name = "count_test", .words = 4},
    {.name = "entry", .words = 6},
    {.name = "record_bit", .words = 19},
    {.name = "flag", .words = 4},
    {.name = "rows", .fixed = 9 * kRowWords},
    {.name = "reloads", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kClose = gx::lay_out({.first = 0x800D1D10u, .last = 0x800D1F78u}, kCloseSteps);

GUEST_ROUTINE(800D1D10, 800D1F78) {
  constexpr gx::laid<kClose> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  lay.run("count_test");
  if (g::rds32(kViewCount) > 0) {
    const s32 i = listed_index(g::rds32(kViewPos));
    lay.run("entry");
    if (i >= 0) {
      const u32 rec = object_pool::record(i);
      g::wr32(rec + 24, g::rd32(rec + 24) & 0xFDFFFFFFu);
      lay.run("record_bit");
    } else {
      lay.skip("record_bit");
    }
  } else {
    lay.skip("entry", "record_bit");  // the unmark
  }
  lay.lead("flag");
  flags_clear(FL_VIEWER);
  struct span {
    s32 rows, first, last;
  } spans[] = {{1, 1, 15}, {1, 1, 19}, {3, 1, 15}, {3, 5, 14}, {1, 1, 8}};
  // Each row's loop follows the one before it; its cell's call after the
  // loop's set-up and the four moves.
  s32 row = 9;
  for (const auto& s : spans)
    for (s32 n = 0; n < s.rows; ++n, ++row) {
      const u32 site = lay.at("rows") + 4 * u32(kRowWords * (row - 9) + 2 + 4);
      g::charge(2);
      for (s32 c = s.first; c <= s.last; ++c) {
        if (!gx::call4(kPutTile, site, u32(c), u32(row), kBlankChar, ATTR_TEXT)) return;
        if (c < s.last) {
          gx::loop_pass(4, 10);
        } else {
          // The row's last pass keeps a tick point, which also holds the
          // next row's loop apart from this one.
          g::charge(4);
          g::tick();
        }
      }
    }
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// The list of records with bit 5 or bit 23 of word +24.
GUEST_ROUTINE(800D1F7C, 800D20BC) {
  build_list([](u32 w) { return (w & 0x00800020u) != 0; }, 20, 0x800D20A4u);
}

// The list of records with bit 4 of word +24 and bits 5 and 23 clear.
GUEST_ROUTINE(800D20C0, 800D2204) {
  build_list([](u32 w) { return (w & 0x00800030u) == 0x10; }, 21, 0x800D21ECu);
}

// The viewer's step while paused.
GUEST_ROUTINE(800D2208, 800D2578) {
  // The split between the steps is an estimate: the frame, the mode and its
  // steps 14 words; the next input's test 4, its step 7 and wrap 1; the
  // previous input's test 3, its step 6 and wrap 2; the change's test 3, the
  // old entry 4 and its record's bit 6; the edit (above); the close's test 3
  // and call 2; the mode input's test 3, the window's test 2, the mode's
  // step 4 or the window's start 2; the window's test 3 and step 2; the
  // reloads 6.
  gx::frame fr(48, 40);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  fr.keep(g::S2, 32);
  const u32 mode = g::rd32(kViewMode) & 3;
  g::wr32(kViewMode, mode);
  g::r(g::S0, g::rd32(kModeTable + 12 * mode + 4));  // move step
  g::r(g::S1, g::rd16(kModeTable + 12 * mode + 8));  // turn step
  g::charge(14);
  if (!g::call(kViewerPage, 0x800D2248u)) return;
  const s32 old = g::rds32(kViewPos);
  // A wrap's words: run where its test finds it, left out where not.
  auto wrap = [](bool taken, int words) { gx::step_if(taken, words); };
  g::charge(4);
  if (g::rd16(kP2New) & 0x0002) {
    g::wr32(kViewPos, u32(old + 1));
    g::charge(7);
    const bool w = !(g::rds32(kViewPos) < g::rds32(kViewCount));
    wrap(w, 1);
    if (w) g::wr32(kViewPos, 0);
  } else {
    gx::skips(7 + 1);  // the next step
  }
  g::charge(3);
  if (g::rd16(kP2New) & 0x0001) {
    g::wr32(kViewPos, g::rd32(kViewPos) - 1);
    g::charge(6);
    const bool w = g::rds32(kViewPos) < 0;
    wrap(w, 2);
    if (w) g::wr32(kViewPos, g::rd32(kViewCount) - 1);
  } else {
    gx::skips(6 + 2);  // the previous step
  }
  const s32 now = g::rds32(kViewPos);
  g::charge(3);
  if (now != old) {
    const s32 i = listed_index(old);
    g::charge(4);
    if (i >= 0) {
      const u32 rec = object_pool::record(i);
      g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_VIEWER_SELECTED);
      g::charge(6);
    } else {
      gx::skips(6);  // the record's bit
    }
  } else {
    gx::skips(4 + 6);  // the unmark
  }
  // An entry outside the pool names no record: nothing is marked, shown or
  // moved, and the selected id stays as it is; the close and mode steps run.
  const s32 n = listed_index(now);
  if (n < 0) gx::skips(kEditWords);  // the edit
  if (n >= 0 && !edit_selected(object_pool::record(n))) return;
  g::charge(3);
  if (g::rd16(kP2New) & 0x0008) {
    if (!g::call(kViewerClose, 0x800D24F8u)) return;
  } else {
    gx::skips(2);  // the close's pair
  }
  g::charge(3);
  if (g::rd16(kP2New) & 0x0004) {
    g::charge(2);
    if (g::rds32(kViewWindow) > 0) {
      g::wr32(kViewMode, (g::rd32(kViewMode) + 1) & 3);
      g::wr32(kViewWindow, 0);
      g::charge(4);
      gx::skips(2);  // the window's start
    } else {
      g::wr32(kViewWindow, 30);
      g::charge(2);
      gx::skips(4);  // the mode's step
    }
  } else {
    gx::skips(2 + 4 + 2);  // the mode input's steps
  }
  g::charge(3);
  if (g::rds32(kViewWindow) > 0) {
    g::wr32(kViewWindow, g::rd32(kViewWindow) - 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the window's step
  }
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.restore(g::S2, 32);
  g::charge(6);
  fr.pop();
  g::ret();
}

// The object panel of the record whose word +24 is at a0: rows 1-10 from
// column 17, labels then values.
//
// It runs straight through its 228 instructions, 36 calls among them. A
// field takes 12: its label's column, row and string and the label's call
// (the attribute in the jal's delay slot), then the value loaded into a2,
// the attribute stored at sp + 16, column, row and the value's call (the
// digits in the delay slot). The prologue takes 4, the two reloads and the
// return 4, and the two title prints the 16 left, 6 moves each with their
// jal pairs.
GUEST_ROUTINE(800D257C, 800D2908) {
  enum : int { PROLOGUE = 4, TITLE_MOVES = 6, LABEL_MOVES = 3, VALUE_MOVES = 5, RELOADS = 2 };
  static_assert(PROLOGUE + 2 * (TITLE_MOVES + 2) + 17 * (LABEL_MOVES + VALUE_MOVES + 4) + RELOADS + 2 == 228);
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::r(g::S0, g::r(g::A0) - 24);
  g::charge(PROLOGUE);
  if (!gx::call_args(kPrint, 0x800D257Cu + 4 * (PROLOGUE + TITLE_MOVES), TITLE_MOVES, 17, 1, kPanelTitle, ATTR_TEXT))
    return;
  if (!gx::call_args(kPrint, 0x800D257Cu + 4 * (PROLOGUE + 2 * TITLE_MOVES + 2), TITLE_MOVES, 17, 1,
                     g::rd32(g::r(g::S0) + OBJ_NAME), ATTR_TEXT))
    return;
  enum kind { H16, W32, B8 };
  struct field {
    s32 row, label_col;
    u32 label, offset;
    kind k;
    s32 value_col;
  } fields[] = {
      {2, 17, kLabelId, REC_ID, H16, 23},
      {3, 17, kLabelWord36, 36, W32, 19},
      {4, 17, kLabelPosX, OBJ_LOCAL_POS, W32, 19},
      {5, 17, kLabelPosY, OBJ_LOCAL_POS + 4, W32, 19},
      {6, 17, kLabelPosZ, OBJ_LOCAL_POS + 8, W32, 19},
      {7, 17, kLabelAngleX, OBJ_LOCAL_ANGLES, H16, 23},
      {8, 17, kLabelAngleY, OBJ_LOCAL_ANGLES + 2, H16, 23},
      {9, 17, kLabelAngleZ, OBJ_LOCAL_ANGLES + 4, H16, 23},
      {10, 17, kLabelStateFlags, OBJ_STATE_FLAGS, W32, 19},
      {2, 28, kLabelByte152, 152, B8, 36},
      {3, 28, kLabelBoundId, OBJ_BOUND_ID, H16, 34},
      {4, 28, kLabelHalf164, 164, H16, 34},
      {6, 28, kLabelDrawFlags, OBJ_DRAW_FLAGS, H16, 34},
      {7, 28, kLabelHalf168, 168, H16, 34},
      {8, 28, kLabelHalf132, 132, H16, 34},
      {9, 28, kLabelByte134, 134, B8, 36},
      {10, 28, kLabelTrackFrame, OBJ_TRACK_FRAME, H16, 34},
  };
  // Each field's calls after their moves, the fields one after another.
  u32 at = 0x800D257Cu + 4 * (PROLOGUE + 2 * (TITLE_MOVES + 2));
  for (const auto& f : fields) {
    const u32 site = at + 4 * LABEL_MOVES;
    if (!gx::call_args(kPrint, site, LABEL_MOVES, u32(f.label_col), u32(f.row), f.label, ATTR_LABEL)) return;
    const u32 a = g::r(g::S0) + f.offset;
    const u32 v = f.k == W32 ? g::rd32(a) : f.k == H16 ? u32(s32(g::rds16(a))) : g::rd8(a);
    g::wr32(g::r(g::SP) + 16, ATTR_NUMBER);
    const u32 digits = f.k == W32 ? 8 : f.k == H16 ? 4 : 2;
    if (!gx::call_args(kPrintHex, site + 8 + 4 * VALUE_MOVES, VALUE_MOVES, u32(f.value_col), u32(f.row), v, digits))
      return;
    at += 4 * (LABEL_MOVES + VALUE_MOVES + 4);
  }
  fr.restore(g::S0, 24);
  g::charge(RELOADS);
  fr.pop();
  g::ret();
}

// Erase the panel rows 10 down to 1.
GUEST_ROUTINE(800D290C, 800D294C) {
  // The split between the steps is an estimate: the frame, s0's keep and
  // the row's start 4 words, a row's pass 9 (the print's arguments and pair,
  // the step and the branch back 3), the reloads 2.
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::charge(4);
  for (s32 row = 10; row >= 1; --row) {
    g::r(g::S0, u32(row));
    if (!print(0x800D290Cu + 4 * (4 + 4), 17, row, kPanelBlank, ATTR_TEXT)) return;
    gx::pass_end(row > 1, 3, 9);
  }
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}
