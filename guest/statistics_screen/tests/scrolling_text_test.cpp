// The scrolling text screen: pictures loaded into slots, rectangles placed
// with wrapped rows, the start's set-up, and the step's line placing, end
// record, blank row, position and scroll.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {

// Exercises the picture loader, the picture placer and the start, step and clear of the scrolling
// text against guest memory. Line records and a tile table are poked in, and the results are read
// back from the tilemap and the scroll state words. The fill and register routines are stubs, so
// the blanked rows and the scroll values come from recorded arguments.
class ScrollingTextTest : public ScreenTest {
 protected:
  std::vector<u32> vscroll;
  void SetUp() override {
    ScreenTest::SetUp();
    vscroll.clear();
    for (u32 r : {kFillTile, kXScrollWord, kPaletteSet, kK5m1Reg2A, kK5m1Regs24}) stub(r);
    // Entry i of the table carries i in its low bits, so a tilemap cell tells which entry it was
    // made from.
    stub(kYScrollWord, [this](u32) { vscroll.push_back(g::r(g::A0)); });
    // Tile table: entry i = 0x1000 + i (colour 1, character i).
    for (u32 i = 0; i < 64; ++i) poke32(kTileTableMain + 4 * i, 0x1000 + i);
  }
  // A record is five words: the space before the line, the picture (-1 ends the text), column,
  // width and height.
  void line(u32 j, s32 space, s32 picture, s32 col, s32 width, s32 height) {
    const u32 r = kLines + kLineBytes * j;
    poke32(r, u32(space));
    poke32(r + 4, u32(picture));
    poke32(r + 8, u32(col));
    poke32(r + 12, u32(width));
    poke32(r + 16, u32(height));
  }
  // A row is 64 cells of two bytes, hence 128 bytes.
  u16 cell(u32 col, u32 row) { return peek16(kTilemap + 128 * row + 2 * col); }
  std::vector<u32> fill_rows() const {
    std::vector<u32> v;
    for (const auto& c : calls_of(kFillTile)) v.push_back(c.a[1]);
    return v;
  }
};

}  // namespace

TEST_F(ScrollingTextTest, PicturesLoadIntoTheirSlot) {
  // The offset table counts in units of 128 bytes, so 5 puts the source 640 bytes into the font
  // area. Slots are 2048 words, 8192 bytes, apart; the words on either side of slot 11 must stay
  // as they were.
  poke32(kPictureOffsets + 12, 5);  // picture 3 at 5 x 128 bytes
  for (u32 n = 0; n < 2048; ++n) rom32(kFontArea + 640 + 4 * n, 0xA0000000u + n);
  poke32(0xA6819FFCu, 0x11111111u);
  poke32(0xA681C000u, 0x22222222u);
  g::r(g::A0, 3);
  g::r(g::A1, 11);
  ASSERT_TRUE(run(kLoadPicture));
  EXPECT_EQ(peek32(0xA681A000u), 0xA0000000u);
  EXPECT_EQ(peek32(0xA681BFFCu), 0xA0000000u + 2047);
  EXPECT_EQ(peek32(0xA6819FFCu), 0x11111111u);
  EXPECT_EQ(peek32(0xA681C000u), 0x22222222u);

  // Picture 57 has its own source of 928 words. The 32 words after it are filled with ones and the
  // next word is left alone, so its load covers less than a full slot.
  for (u32 n = 0; n < 928; ++n) rom32(kSpecialPicture + 4 * n, 0xB0000000u + n);
  poke32(0xA6804F00u, 0x33333333u);
  g::r(g::A0, 57);
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kLoadPicture));
  EXPECT_EQ(peek32(0xA6804000u), 0xB0000000u);
  EXPECT_EQ(peek32(0xA6804E7Cu), 0xB0000000u + 927);
  EXPECT_EQ(peek32(0xA6804E80u), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(0xA6804EFCu), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(0xA6804F00u), 0x33333333u);
}

TEST_F(ScrollingTextTest, PlacingWrapsRowsAndRunsThroughTheEntries) {
  // Width and height are the fifth and sixth arguments and go on the stack, above the space kept
  // for the four registers.
  auto place = [&](u32 col, u32 row, u32 index, u32 slot, u32 w, u32 h) {
    g::wr32(kStackTop + 16, w);
    g::wr32(kStackTop + 20, h);
    g::r(g::A0, col);
    g::r(g::A1, row);
    g::r(g::A2, index);
    g::r(g::A3, slot);
    return run(kPlacePicture);
  };
  // A cell is its table entry + 128 + 64 * slot, so slot 2 adds 256. Entries run on row by row:
  // the last cell of the second row is 10 + 3 + 2 = 15. Rows wrap at 64, so 62 and 63 are followed
  // by 0 and 1.
  ASSERT_TRUE(place(4, 62, 10, 2, 3, 4));
  EXPECT_EQ(cell(4, 62), 0x1000 + 10 + 128 + 128);
  EXPECT_EQ(cell(6, 63), 0x1000 + 15 + 256);
  EXPECT_EQ(cell(4, 0), 0x1000 + 16 + 256);
  EXPECT_EQ(cell(6, 1), 0x1000 + 21 + 256);
  EXPECT_EQ(cell(4, 2), 0u);
  EXPECT_EQ(cell(7, 62), 0u);
  poke32(kTileTableMain + 20, 5);
  ASSERT_TRUE(place(0, 10, 5, 2, 1, 1));
  EXPECT_EQ(cell(0, 10), 0x0105u);
  // A width of 0 places nothing, even with three rows asked for.
  ASSERT_TRUE(place(0, 20, 0, 0, 0, 3));
  EXPECT_EQ(cell(0, 20), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ScrollingTextTest, StartSetsUpAndResets) {
  poke32(kScrollLine, 9);
  g::r(g::A0, 60);
  ASSERT_TRUE(run(kScrollStart));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kFillTile, kYScrollWord, kXScrollWord, kPaletteSet, kK5m1Reg2A, kK5m1Regs24}));
  const auto fill = calls_of(kFillTile)[0];
  EXPECT_EQ((std::vector<u32>{fill.a[0], fill.a[1], fill.a[2], fill.a[3]}), (std::vector<u32>{0, 0, 0x20, 40}));
  EXPECT_EQ(calls_of(kK5m1Reg2A)[0].a[0], 96u);
  const auto regs = calls_of(kK5m1Regs24)[0];
  EXPECT_EQ((std::vector<u32>{regs.a[0], regs.a[1], regs.a[2]}), (std::vector<u32>{255, 0, 15}));
  EXPECT_EQ(peek32(kScreenMode), 1u);
  EXPECT_EQ(peek32(kScrollPosition), 0u);
  EXPECT_EQ(peek32(kScrollSpeed), 60u);
  EXPECT_EQ(peek32(kScrollLine), 0u);
  EXPECT_EQ(peek32(kScrollNextRow), 26u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ScrollingTextTest, StepPlacesLinesBlanksAndScrolls) {
  poke32(kPictureOffsets + 4, 0);
  poke32(kTileStarts + 4, 2);
  line(0, 99, 1, 3, 2, 2);
  line(1, 5, 57, 10, 2, 1);
  line(2, 1, -1, 0, 0, 0);
  poke32(kScrollPosition, 0);
  poke32(kScrollSpeed, 60);
  poke32(kScrollLine, 0);
  poke32(kScrollNextRow, 26);
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(cell(3, 26), 0x1000 + 2 + 128);  // slot 0
  EXPECT_EQ(cell(4, 27), 0x1000 + 5 + 128);
  EXPECT_EQ(peek32(kScrollNextRow), 26u + 2 + 5);
  EXPECT_EQ(peek32(kScrollLine), 1u);
  // Next line is due at once (33 <= 0 + 30 is false: not yet).
  ASSERT_TRUE(run(kScrollStep));
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(peek32(kScrollLine), 1u);
  EXPECT_EQ(fill_rows(), (std::vector<u32>{33, 33, 33}));
  // The position grows by the speed, so the steps reach 60, 120 and 180. Divided by 60 that is 1,
  // 2 and 3, and the low bit is dropped: 0, 2, 2.
  EXPECT_EQ(vscroll, (std::vector<u32>{0, 2, 2}));
  // Two rows further it is still not due (2 + 30 < 33).
  poke32(kScrollPosition, 2 * 960);
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(peek32(kScrollLine), 1u);
  // Three rows further the picture-57 line goes to row 33 from slot 1.
  poke32(kScrollPosition, 3 * 960);
  ASSERT_TRUE(run(kScrollStep));
  // These cells do not come from the tile table: picture 57 numbers its characters straight on
  // from the slot's first, with colour 0xD.
  EXPECT_EQ(cell(10, 33), 0xD080u + 64);
  EXPECT_EQ(cell(11, 33), 0xD080u + 65);
  EXPECT_EQ(peek32(kScrollNextRow), 34u + 1);
  // The end record stops the text and changes nothing else.
  poke32(kScrollPosition, 5 * 960);
  vscroll.clear();
  const auto fills = calls_of(kFillTile).size();
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(peek32(kScrollSpeed), 0u);
  EXPECT_EQ(peek32(kScrollPosition), 5u * 960);
  EXPECT_EQ(calls_of(kFillTile).size(), fills);
  EXPECT_TRUE(vscroll.empty());
  // Stopped: nothing at all.
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(calls_of(kFillTile).size(), fills);
}

TEST_F(ScrollingTextTest, LinesTakeTheTwelveSlotsInTurn) {
  // Lines 11 and 12 (both picture 57): slot 11, then slot 0 again.
  line(11, 0, 57, 4, 2, 1);
  line(12, 0, 57, 8, 2, 1);
  line(13, 0, -1, 0, 0, 0);
  poke32(kScrollPosition, 0);
  poke32(kScrollSpeed, 60);
  poke32(kScrollLine, 11);
  poke32(kScrollNextRow, 26);
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(cell(4, 26), 0xD080u + 64 * 11);
  EXPECT_EQ(cell(5, 26), 0xD080u + 64 * 11 + 1);
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(peek32(kScrollLine), 13u);
  EXPECT_EQ(cell(8, 27), 0xD080u);
  EXPECT_EQ(cell(9, 27), 0xD081u);
}

TEST_F(ScrollingTextTest, HeldScrollAndWrapOfTheWindow) {
  line(0, 0, 1, 0, 0, 0);
  // Row 1000 keeps any line from coming due, which leaves the blank row and the scroll to look at.
  poke32(kScrollNextRow, 1000);
  poke32(kScrollSpeed, 1);
  poke32(kScrollPosition, 61439);
  ASSERT_TRUE(run(kScrollStep));
  // The blank row uses the position before it advances: 61439 / 960 is 63, whereas 61440 would
  // already give 64 and row 33.
  EXPECT_EQ(fill_rows(), (std::vector<u32>{(63 + 33) % 64}));
  EXPECT_EQ(vscroll, (std::vector<u32>{0}));  // 61440 / 60 = 1024 -> 0
  // A set beam status holds back only the scroll write; the row is still blanked and the position
  // still advances.
  script_read(kBeamStatus, {1});
  ASSERT_TRUE(run(kScrollStep));
  EXPECT_EQ(fill_rows().back(), 33u);
  EXPECT_EQ(vscroll.size(), 1u);
  EXPECT_EQ(peek32(kScrollPosition), 61441u);
}

TEST_F(ScrollingTextTest, ClearBlanksAndKeepsTheState) {
  poke32(kScrollSpeed, 7);
  ASSERT_TRUE(run(kScrollClear));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFillTile, kYScrollWord, kXScrollWord}));
  EXPECT_EQ(calls_of(kFillTile)[0].a[3], 40u);
  // The speed survives the clear, so a later step would still go on scrolling.
  EXPECT_EQ(peek32(kScrollSpeed), 7u);
}

// The step's signed divisions are divides (the description names no multiply
// for them): the position / 960 whenever the speed is not 0, the line index
// rem 12 for a placed line, the new position / 60 for the scroll; the rem 64
// of the blank row is a mask.
TEST_F(ScrollingTextTest, TheStepsDivisionsAreDivides) {
  // With position 960 a line is due up to row 1 + 30 = 31, so 26 is placed and 40 is not. The end
  // record costs one divide because the step ends before it picks a slot or scrolls.
  struct Case {
    const char* what;
    s32 speed, next_row, picture;
    u16 beam;
    u32 divides;
  } cases[] = {
      {"a line placed", 60, 26, 57, 0, 3},  {"no line due", 60, 40, 57, 0, 2}, {"the scroll held", 60, 40, 57, 1, 1},
      {"the end record", 60, 26, -1, 0, 1}, {"speed 0", 0, 26, 57, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    line(5, 0, c.picture, 4, 2, 1);
    poke32(kScrollPosition, 960);
    poke32(kScrollSpeed, u32(c.speed));
    poke32(kScrollLine, 5);
    poke32(kScrollNextRow, u32(c.next_row));
    script_read(kBeamStatus, {c.beam});
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kScrollStep));
    EXPECT_EQ(kq_n_divides - divides, c.divides);
    EXPECT_EQ(kq_n_mults - mults, 0u);
    TearDown();
  }
}
