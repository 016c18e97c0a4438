// The sound CPU's status page: the two texts split at their first ";" onto
// two rows each, the blanked areas, the back line and leaving.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kPage = 0x8000DB28u;
constexpr u32 kBuffer = 0x8033A630u;

class SoundStatusPageTest : public PageTest {
 protected:
  // The stubs read these two strings when they are called, so a test can change them between
  // passes without stubbing again.
  std::string status = "AB;CD", error = "ERR";
  void SetUp() override {
    PageTest::SetUp();
    stub(kStatusHeader);
    text(0x802C2728u, "SOUND CPU");
    text(0x802C2764u, "ST");
    text(0x802C276Cu, "ER");
    text(0x802C2660u, "BACK");
    // Filled with "A" so that reading past a text's end would put stray letters on the page.
    fill(kBuffer, 256, 0x41);
    stub(0x8009D578u, [this](u32) {
      poke_str(kBuffer, status.c_str());
      g::r(g::V0, kBuffer);
    });
    // Both routines return the same buffer, so this text overwrites the status text. The page has
    // to be done with the first text before it asks for the second.
    stub(0x8009D708u, [this](u32) {
      poke_str(kBuffer, error.c_str());
      g::r(g::V0, kBuffer);
    });
    on_page(22, 0, 20, 4);
  }
  bool pass(u16 fresh = 0, u16 idle = 0) {
    keys(0, fresh, idle);
    canary_rows(0, 29);
    return run(kPage);
  }
};

}  // namespace

// A text without a separator leaves its second row blank, and one that starts with it leaves the
// first row blank. Later separators are plain characters: "XY;Z;W" gives "XY" and "Z;W".
TEST_F(SoundStatusPageTest, TextsAreSplitAtTheirFirstSemicolon) {
  struct Case {
    std::string status, error;
    std::string row12, row13, row17, row18;  // from columns 13, 6, 14, 6
  } cases[] = {
      {"AB;CD", "XY;Z;W", "AB_____", "CD_____", "XY_____", "Z;W____"},
      {"NOSPLIT", ";LEAD", "NOSPLIT", "_______", "_______", "LEAD___"},
      {"", "E", "_______", "_______", "E______", "_______"},
  };
  for (const auto& c : cases) {
    status = c.status;
    error = c.error;
    ASSERT_TRUE(pass());
    EXPECT_EQ(cells_text(13, 12, 7, 0xE000), c.row12) << c.status;
    EXPECT_EQ(cells_text(6, 13, 7, 0xE000), c.row13) << c.status;
    EXPECT_EQ(cells_text(14, 17, 7, 0xE000), c.row17) << c.error;
    EXPECT_EQ(cells_text(6, 18, 7, 0xE000), c.row18) << c.error;
  }
  // The blanked areas: columns 6-39 of rows 12, 13, 17 and 18.
  EXPECT_EQ(entry_at(39, 13), -2);
  EXPECT_EQ(entry_at(40, 13), -1);
  EXPECT_EQ(entry_at(5, 18), -1);
  // The two labels lie inside the blanked columns, so they can be seen here only if they are drawn
  // after the blanking.
  EXPECT_EQ(cells_text(6, 12, 2, 0xE000), "ST");
  EXPECT_EQ(cells_text(6, 17, 2, 0xE000), "ER");
  EXPECT_EQ(cells_text(4, 10, 9, 0xE000), "SOUND CPU");
  EXPECT_TRUE(footer_shown());
  EXPECT_EQ(called_addrs().front(), kStatusHeader);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundStatusPageTest, TheBackLineBlinksAndConfirmLeaves) {
  ASSERT_TRUE(pass(0, 0));
  EXPECT_EQ(cells_text(6, 22, 4, 0xD000), "BACK");
  ASSERT_TRUE(pass(0, 8));
  EXPECT_EQ(cells_text(6, 22, 4, 0xE000), "BACK");
  EXPECT_EQ(page(), 22);
  s16 page_at_clear = -1;
  // Samples the current page at the moment of the clear, which the final state could not show. The
  // start value of -1 fails the check below if the clear does not run.
  stub(screens::kClearPage, [&](u32) { page_at_clear = page(); });
  ASSERT_TRUE(pass(0x0200));
  EXPECT_EQ(count(screens::kClearPage), 1);
  EXPECT_EQ(page_at_clear, 22);  // cleared first, then the stack popped
  EXPECT_EQ(page(), 20);
  EXPECT_EQ(cursor(), 4);
}
