// The system menu page: its information block and setting word, the way into
// the system layer's test pages and what is restarted after them, the lines
// it opens (with or without clearing); the setting editor's 1..6 cycle.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kMenu = 0x8000EB14u, kEditor = 0x8000EE3Cu;
constexpr u32 kLines = 0x8022A640u, kTexts = 0x8022A424u, kDateTime = 0x802CE710u;
constexpr u32 kEnter = 0x80111130u, kRunPages = 0x80111170u, kSoundCold = 0x8009D184u, kDisplay = 0x800004D8u;

class SystemMenuPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    lines(kLines, 4);
    // Eight bytes hold a word's five characters and its ending zero. Value 3 is looked up at
    // kTexts + 12, which points to 0x80470018, WORD3.
    for (u32 v = 0; v < 8; ++v) {
      const u32 t = 0x80470000u + 8 * v;
      poke_str(t, ("WORD" + std::to_string(v)).c_str());
      poke32(kTexts + 4 * v, t);
    }
    text(kDateTime, "2026/12/17 22:50:06");
    poke8(setting(0x10), 3);
    // Value and default start equal: the menu draws the word with 0xF000 while they match and with
    // 0xD000 once they differ.
    poke8(default_of(0x10), 3);
    record(screens::kClearPage);
    record(kBlockWrite);
    for (u32 a : {kEnter, kRunPages, kSoundCold, kDisplay, screens::kSetTextMode, screens::kBackdrop}) record(a);
    on_page(5, 0);
    // Starts non-zero so that the confirm test can see it cleared when a line opens.
    poke32(kConfirmChoice, 1);
  }
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
};

}  // namespace

TEST_F(SystemMenuPageTest, ShowsTheDateTimeAndTheSettingWord) {
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(cells_text(16, 5, 8, 0xE000), "2026/12/");
  // The string starts at column 16, so character 8 lands on column 24 and character 12 on column
  // 28.
  EXPECT_EQ(peek16(text_layer::cell(24, 5)), 0xE020);  // character 8 covered
  EXPECT_EQ(cells_text(25, 5, 3, 0xE000), "7 2");
  EXPECT_EQ(peek16(text_layer::cell(28, 5)), 0xE020);  // character 12 covered
  EXPECT_EQ(cells_text(14, 15, 5, 0xF000), "WORD3");
  EXPECT_TRUE(footer_shown());
  EXPECT_EQ(line_attr(0), 0xD000u);

  SetUp();
  poke8(setting(0x10), 5);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(cells_text(14, 15, 5, 0xD000), "WORD5");
}

TEST_F(SystemMenuPageTest, ButtonThreeOnLineOneRunsTheSystemPagesAndRestarts) {
  on_page(5, 1);
  // A cursor step and a confirm arrive together with the button; the unchanged page and cursor
  // below show that neither is acted on.
  keys(0x2000, 0x0200);
  poke16(controls::kP1New, 0x0008);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(actions(), (std::vector<u32>{screens::kClearPage, kEnter, kRunPages, kSoundCold, kDisplay,
                                         screens::kSetTextMode, screens::kBackdrop}));
  EXPECT_EQ(recorded[5].a0, 1u);
  EXPECT_EQ(recorded[6].a0, 0u);
  EXPECT_EQ(page(), 5);  // switches not looked at in this pass
  EXPECT_EQ(cursor(), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  for (u16 c : {0, 2, 3}) {
    SetUp();
    on_page(5, c);
    poke16(controls::kP1New, 0x0008);
    ASSERT_TRUE(run(kMenu));
    EXPECT_TRUE(recorded.empty()) << c;
    TearDown();
  }
}

TEST_F(SystemMenuPageTest, ConfirmLeavesOrOpensTheLinesPage) {
  struct Case {
    u16 cursor;
    bool cleared;
    s16 page, cursor_after, depth;
  } cases[] = {
      {0, true, 7, 2, 0},    // back to the opener
      {1, true, 31, 0, 2},   // full-screen page
      {2, false, 32, 0, 2},  // in place
      {3, false, 33, 0, 2},
  };
  for (const auto& c : cases) {
    SetUp();
    on_page(5, c.cursor);
    keys(0, 0x0200);
    ASSERT_TRUE(run(kMenu));
    EXPECT_EQ(actions(), c.cleared ? std::vector<u32>{screens::kClearPage} : std::vector<u32>{}) << c.cursor;
    EXPECT_EQ(page(), c.page);
    EXPECT_EQ(cursor(), c.cursor_after);
    EXPECT_EQ(depth(), c.depth);
    // Opening a line pushes page 5 and the cursor as two halfwords in the stack's second entry,
    // which is how the way back is kept.
    if (c.cursor != 0) {
      EXPECT_EQ(peek32(kConfirmChoice), 0u);
      EXPECT_EQ(peek16(kPageStack + 4), 5u);
      EXPECT_EQ(peek16(kPageStack + 6), c.cursor);
    }
    TearDown();
  }
}

// 0x1000 steps up and 0x2000 down; with both set, down wins (3 becomes 2). Stepping up past 6
// gives 1, even from 9, but stepping down wraps only below 1, so 9 becomes 8.
TEST_F(SystemMenuPageTest, EditorCyclesOneToSix) {
  struct Case {
    u8 before;
    u16 repeat;
    u8 after;
  } cases[] = {
      {6, 0x1000, 1}, {1, 0x2000, 6}, {3, 0x3000, 2}, {3, 0x1000, 4}, {0, 0x2000, 6}, {0, 0x1000, 1},
      {9, 0x2000, 8}, {9, 0x1000, 1}, {4, 0, 4},      {2, 0x2000, 1}, {5, 0x1000, 6}};  // one from each end: no wrap
  for (const auto& c : cases) {
    SetUp();
    poke8(setting(0x10), c.before);
    // A marker in the next byte shows that the editor stores a single byte.
    poke8(setting(0x11), 0x77);
    keys(c.repeat);
    ASSERT_TRUE(run(kEditor));
    EXPECT_EQ(peek8(setting(0x10)), c.after) << int(c.before) << " " << std::hex << c.repeat;
    EXPECT_EQ(peek8(setting(0x11)), 0x77);
    EXPECT_TRUE(recorded.empty());
    TearDown();
  }
}

TEST_F(SystemMenuPageTest, EditorShowsBlinksAndSavesOnConfirm) {
  keys(0, 0, 8);
  ASSERT_TRUE(run(kEditor));
  EXPECT_EQ(cells_text(14, 15, 5, 0xE000), "WORD3");
  SetUp();
  poke8(setting(0x10), 2);
  ASSERT_TRUE(run(kEditor));
  EXPECT_EQ(cells_text(14, 15, 5, 0xD000), "WORD2");
  keys(0, 0x0200);
  ASSERT_TRUE(run(kEditor));
  // The pass before had no confirm, so the single write belongs to this one.
  ASSERT_EQ(actions(), (std::vector<u32>{kBlockWrite}));
  EXPECT_EQ(recorded[0].a0, 2u);
  EXPECT_EQ(recorded[0].a1, kSettings);
  EXPECT_EQ(page(), 7);
}
