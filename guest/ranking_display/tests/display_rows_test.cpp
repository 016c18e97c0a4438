// The display's rows: which places draw in the window, the highlight's blink,
// a row of each table, and the time printer.
#include <gtest/gtest.h>

#include "guest/ranking_display/tests/display_test.h"

using namespace ranking_display;

// Runs the row object for one place at a time and reads from the call log what it drew. The place
// number, scroll, phase and highlight are poked into guest memory first, and the glyph routines
// are replaced by logging stubs, so positions and arguments are checked rather than tiles. A place
// n counted from 0 is 80 scroll units high, five text rows starting at row 5n of a layer that
// wraps at 64.
class DisplayRowsTest : public DisplayTest {
 protected:
  // Stubs the glyph routines and the time printer that a row calls.
  void parts() {
    logged(rankings::kPlaceGlyphs);
    logged(rankings::kNameGlyphRow);
    logged(rankings::kNumberGlyphs);
    logged(kTimePrinter);
  }
  // Kept apart from `parts()` because the table 1 test needs the real routine to run while its
  // glyph calls are logged.
  void stub_rows() { logged(kRowOfTable1); }
  // Draws place n, counted from 0, through the fixture's record. The log is cleared first, so
  // afterwards it holds this row's calls alone.
  bool row(s32 n) {
    poke16(rec + RANK_COUNT, u16(n));
    log.clear();
    return frame_of(kRowObject);
  }
  // Any logged call counts as drawing, a blanking fill included.
  bool drew() const { return !log.empty(); }
};

TEST_F(DisplayRowsTest, OnlyPlacesInTheWindowAreDrawn) {
  // A place is drawn while part of its 80 units lies in the window. At scroll 81 place 1 (80 to
  // 159) still shows, place 0 has just left, and place 7 starts at 560, 479 below the top. At -80
  // place 5 starts exactly 480 below the top and is left out.
  struct Case {
    s32 scroll;
    std::vector<s32> drawn;
  } cases[] = {{-80, {0, 1, 2, 3, 4}}, {1120, {14, 15, 16, 17, 18, 19}}, {81, {1, 2, 3, 4, 5, 6, 7}}};
  parts();
  poke32(kPhase, 2);
  for (const auto& c : cases) {
    poke32(kScroll, u32(c.scroll));
    std::vector<s32> drawn;
    for (s32 n = 0; n < 20; ++n) {
      ASSERT_TRUE(row(n));
      if (drew()) drawn.push_back(n);
    }
    EXPECT_EQ(drawn, c.drawn) << c.scroll;
  }
  // Place 0 was drawn at this same scroll in phase 2, so here the phase alone keeps it off.
  poke32(kPhase, 0);
  poke32(kScroll, u32(-80));
  ASSERT_TRUE(row(0));
  EXPECT_FALSE(drew());
}

TEST_F(DisplayRowsTest, TheHighlightBlinksOnlyInPhaseTwo) {
  parts();
  poke32(kScroll, 0);
  // The highlight counts places from 1, so 3 means the row drawn by `row(2)`, and 0 matches no
  // row. The counters 0x0F and 0x10 lie on either side of a blink change.
  struct Case {
    s32 phase;
    u32 highlight, counter;
    bool blank;
  } cases[] = {{2, 3, 0x10, true}, {2, 3, 0x0F, false}, {1, 3, 0x10, false}, {2, 2, 0x10, false}, {2, 0, 0x10, false}};
  for (const auto& c : cases) {
    poke32(kPhase, u32(c.phase));
    poke32(kHighlight, c.highlight);
    poke32(kCounter, c.counter);
    ASSERT_TRUE(row(2));
    if (c.blank) {
      // The blink replaces the whole row with one fill of four text rows from 2 * 5 = 10; no glyph
      // is drawn.
      EXPECT_EQ(log, (std::vector<logged_call>{blank_row(10, 4)}));
    } else {
      EXPECT_EQ(log_of(rankings::kPlaceGlyphs).size(), 1u) << c.phase << " " << c.highlight;
    }
  }
}

TEST_F(DisplayRowsTest, RowsOfBothTablesDrawTheirParts) {
  parts();
  put_row(rankings::kTable0 + 20 * 12, {"ABC", "xyz", 4321, 9876, 0x21, {0, 0, 0}});
  poke32(kPhase, 2);
  poke32(kScroll, 880);
  // Place 12 starts at 5 * 12 = 60, so the log opens with the place glyphs and no blank row.
  ASSERT_TRUE(row(12));  // rows 60-63; its fifth row would be 64
  const u32 e0 = rankings::kTable0 + 240;
  EXPECT_EQ(log, (std::vector<logged_call>{{rankings::kPlaceGlyphs, {5, 60, 13, 0}},
                                           {rankings::kNameGlyphRow, {13, 61, e0, 0}},
                                           c5(rankings::kTileBlock, 19, 60, 0x4375, 1, 1),
                                           {rankings::kNumberGlyphs, {21, 60, 4321, 0}},
                                           {kTimePrinter, {27, 63, 9876, 0}}}));
  put_row(rankings::kTable0 + 20 * 11, {"ABC", "xyz", 1, 2, 0x10, {0, 0, 0}});
  // Place 11 covers rows 55 to 59, so its fifth row is blanked first. Its flags 0x10 put tile 0x20
  // in column 19, where the flags 0x21 above gave the mark.
  ASSERT_TRUE(row(11));
  EXPECT_EQ(log[0], blank_row(59));
  EXPECT_EQ(log[3], (logged_call{kPutTile, {19, 55, 0x20, 0xE000}}));
  // Place 14 starts at text row 65 AND 63 = 1 (the rows wrap in the
  // 64-row layer), with its fifth row at 5.
  put_row(rankings::kTable0 + 20 * 13, {"ABC", "xyz", 5, 6, 0, {0, 0, 0}});
  poke32(kScroll, 1040);
  ASSERT_TRUE(row(13));
  EXPECT_EQ(log[0], blank_row(5));
  EXPECT_EQ(log[1], (logged_call{rankings::kPlaceGlyphs, {5, 1, 14, 0}}));
  EXPECT_EQ(log[2], (logged_call{rankings::kNameGlyphRow, {13, 2, rankings::kTable0 + 260, 0}}));
  poke32(kScroll, 880);
  stub_rows();
  poke32(kShown, 1);
  ASSERT_TRUE(row(11));
  // With table 1 shown the row object only hands over: column 1, text row 55 and the place counted
  // from 1.
  EXPECT_EQ(log, (std::vector<logged_call>{{kRowOfTable1, {1, 55, 12, 0}}}));
}

TEST_F(DisplayRowsTest, TableOneRowsCarryTwoNamesAndTheirMarks) {
  parts();
  // Entry 4 goes with place 5 in a2, since the place is passed counting from 1.
  const u32 e = rankings::kRankingTable + 20 * 4;
  put_row(e, {"ABC", "DEF", 777, 12345, 0x10, {0, 0, 0}});
  g::r(g::A0, 1);
  g::r(g::A1, 20);
  g::r(g::A2, 5);
  ASSERT_TRUE(run(kRowOfTable1));
  // Flags 0x10 mark the second name at column 23, while the first name's column 15 gets tile 0x20.
  // The second name is read 4 bytes into the entry.
  EXPECT_EQ(log, (std::vector<logged_call>{blank_row(24),
                                           {rankings::kPlaceGlyphs, {1, 20, 5, 0}},
                                           {rankings::kNameGlyphRow, {9, 21, e, 0}},
                                           {kPutTile, {15, 20, 0x20, 0xE000}},
                                           {rankings::kNameGlyphRow, {17, 21, e + 4, 0}},
                                           c5(rankings::kTileBlock, 23, 20, 0x4375, 1, 1),
                                           c5(rankings::kTileBlock, 15, 21, 0x4293, 2, 2),
                                           {rankings::kNumberGlyphs, {25, 20, 777, 0}},
                                           {kTimePrinter, {31, 23, 12345, 0}}}));
  // The fifth row is blanked while it is a row of the layer: at top row 59
  // it is row 63, at 60 it would be 64 and is left.
  for (const s32 top : {59, 60}) {
    log.clear();
    g::r(g::A0, 1);
    g::r(g::A1, u32(top));
    g::r(g::A2, 5);
    ASSERT_TRUE(run(kRowOfTable1));
    EXPECT_EQ(log_of(rankings::kFillTile),
              top == 59 ? std::vector<logged_call>{blank_row(63)} : std::vector<logged_call>{})
        << top;
    EXPECT_EQ(log_of(rankings::kPlaceGlyphs),
              (std::vector<logged_call>{{rankings::kPlaceGlyphs, {1, u32(top), 5, 0}}}));
  }
}

TEST_F(DisplayRowsTest, TimePrinterWritesMinutesSecondsAndHundredths) {
  // Times are in hundredths of a second: 123456 is 20 * 6000 + 3456, hence 20 minutes, 34 seconds
  // and 56. Anything above 599999 prints as 99'59"99. Minutes below 10 lead with a space, while
  // seconds and hundredths keep their zero.
  struct Case {
    s32 t;
    const char* text;
  } cases[] = {{123456, "20'34\"56"}, {599999, "99'59\"99"}, {600000, "99'59\"99"}, {0x7FFFFFFF, "99'59\"99"},
               {59999, " 9'59\"99"},  {60000, "10'00\"00"},  {0, " 0'00\"00"},      {705, " 0'07\"05"}};
  for (const auto& c : cases) {
    log.clear();
    g::r(g::A0, 30);
    g::r(g::A1, 7);
    g::r(g::A2, u32(c.t));
    // The counters run on from case to case, so only their differences are compared.
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kTimePrinter));
    // t / 6000, the seconds' / 100, t / 100, and one divide by 10 for the
    // quotient and remainder of each of the three fields.
    EXPECT_EQ(kq_n_divides - divides, 6u) << c.t;
    EXPECT_EQ(kq_n_mults - mults, 0u) << c.t;
    std::vector<logged_call> want;
    for (u32 i = 0; i < 8; ++i) want.push_back({kPutTile, {30 + i, 7, u32(u8(c.text[i])), 0xE000}});
    EXPECT_EQ(log, want) << c.t;
  }
}
