// The top test page on the text layer: its lines with the blinking
// selection, the link markers and the two notices in their phases, and the
// confirm that opens the selected line's page.
#include <gtest/gtest.h>

#include "guest/cabinet_link/cabinet_link.h"
#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kTop = 0x8000C52Cu;
constexpr u32 kLines = 0x8022A46Cu;

class TopPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    lines(kLines, 7);
    text(0x802C25F8u, "TITLE");
    text(0x802C2600u, "LINK");
    text(0x802C2618u, "E");
    text(0x802C261Cu, "S");
    text(0x802C2620u, "T");
    text(0x802C2624u, "BAD!");
    text(0x8011A9C4u, "SETTING DIFFERS");
    text(0x8011A9E8u, "SETTING OK     ");
    text(0x8011AA0Cu, "BACKUP RENEWED");
    text(0x8011AA2Cu, "BACKUP OK     ");
    // A healthy link: state 0, equal stamps, other side, same setting.
    poke32(cabinet_link::kOwnStamp, 0x11223344u);
    poke32(cabinet_link::kPeerStamp, 0x11223344u);
    poke8(cabinet_link::kSideSetting, 0);
    poke32(cabinet_link::kPeerSide, 1);
    poke8(cabinet_link::kLinkSetting, 2);
    poke32(cabinet_link::kPeerSetting, 2);
    on_page(0, 3);
  }
  bool pass(u32 frame, u16 repeat = 0, u16 fresh = 0, u16 idle = 0) {
    poke32(kFrameCounter, frame);
    keys(repeat, fresh, idle);
    canary_rows(0, 29);
    return run(kTop);
  }
  std::string row20() { return cells_text(9, 20, 23, 0xD000); }
};

}  // namespace

TEST_F(TopPageTest, LinesTitleAndFooter) {
  ASSERT_TRUE(pass(0));
  EXPECT_EQ(cells_text(18, 2, 5, 0xE000), "TITLE");
  for (u32 k = 0; k < 7; ++k) EXPECT_EQ(line_attr(k), k == 3 ? 0xD000u : 0xE000u) << k;
  EXPECT_TRUE(footer_shown());
  ASSERT_TRUE(pass(0, 0, 0, 8));
  EXPECT_EQ(line_attr(3), 0xE000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TopPageTest, LinkMarkersBlinkWhileSomethingIsWrong) {
  ASSERT_TRUE(pass(0x10));
  EXPECT_EQ(row20(), "LINK???????????????????");
  poke16(prog::kLinkState, 2);
  poke32(cabinet_link::kPeerSide, 0);
  poke32(cabinet_link::kPeerStamp, 0x11223345u);
  ASSERT_TRUE(pass(0x10));
  EXPECT_EQ(row20(), "BAD!?????????????E?S?T?");
  // Off in 16 passes of every 64.
  ASSERT_TRUE(pass(0x40));
  EXPECT_EQ(row20(), "LINK???????????????????");
  // Bits 4 and 5 alone: 0x0F (the last off pass) and 0x4F are off, 0x3F on.
  ASSERT_TRUE(pass(0x0F));
  EXPECT_EQ(row20(), "LINK???????????????????");
  ASSERT_TRUE(pass(0x4F));
  EXPECT_EQ(row20(), "LINK???????????????????");
  ASSERT_TRUE(pass(0x3F));
  EXPECT_EQ(row20(), "BAD!?????????????E?S?T?");
  // One condition alone also shows the label.
  poke16(prog::kLinkState, 0);
  poke32(cabinet_link::kPeerSide, 1);
  ASSERT_TRUE(pass(0x20));
  EXPECT_EQ(row20(), "BAD!?????????????????T?");
  // A checksum failure (state 1) marks as a lost link does.
  poke32(cabinet_link::kPeerStamp, 0x11223344u);
  poke16(prog::kLinkState, 1);
  ASSERT_TRUE(pass(0x20));
  EXPECT_EQ(row20(), "BAD!?????????????E?????");
}

// The settings bytes 0x802CEE03 and 0x802CEE05 are compared with the whole
// words of the other cabinet's side and setting: their neighbours in the
// block hold other values, and a word that differs only above its low byte
// differs.
TEST_F(TopPageTest, SideAndSettingAreComparedWithTheOtherCabinetsWords) {
  poke8(0x802CEE02u, 5);
  poke8(cabinet_link::kSideSetting, 3);
  poke8(0x802CEE04u, 7);
  poke8(cabinet_link::kLinkSetting, 4);
  poke8(0x802CEE06u, 9);
  struct Case {
    u32 peer_side;
    const char* row;
  } sides[] = {
      {3, "BAD!???????????????S???"},
      {0x103, "LINK???????????????????"},
      {5, "LINK???????????????????"},
      {7, "LINK???????????????????"},
  };
  poke32(cabinet_link::kPeerSetting, 4);
  for (const auto& c : sides) {
    poke32(cabinet_link::kPeerSide, c.peer_side);
    ASSERT_TRUE(pass(0x10));
    EXPECT_EQ(row20(), c.row) << std::hex << c.peer_side;
  }
  struct Setting {
    u32 peer_setting;
    const char* row22;
  } settings[] = {
      {4, "SETTING OK     "},
      {0x104, "SETTING DIFFERS"},
      {7, "SETTING DIFFERS"},
      {9, "SETTING DIFFERS"},
  };
  poke32(cabinet_link::kPeerSide, 1);
  for (const auto& c : settings) {
    poke32(cabinet_link::kPeerSetting, c.peer_setting);
    ASSERT_TRUE(pass(0x10));
    EXPECT_EQ(cells_text(4, 22, 15, 0xD000), c.row22) << std::hex << c.peer_setting;
  }
}

TEST_F(TopPageTest, NoticesForTheLinkSettingAndRenewedBackupRam) {
  ASSERT_TRUE(pass(0x10));
  EXPECT_EQ(cells_text(4, 22, 15, 0xD000), "SETTING OK     ");
  EXPECT_EQ(cells_text(7, 24, 14, 0xD000), "BACKUP OK     ");
  poke32(cabinet_link::kPeerSetting, 3);
  poke32(0x802CEF40u, 1);
  ASSERT_TRUE(pass(0x10));
  EXPECT_EQ(cells_text(4, 22, 15, 0xD000), "SETTING DIFFERS");
  EXPECT_EQ(cells_text(7, 24, 14, 0xD000), "BACKUP RENEWED");
  // Their phases are offset by 10 and 20 passes: (frame + 10) & 0x30 and
  // (frame + 20) & 0x30.
  ASSERT_TRUE(pass(0x36));  // 0x40 and 0x4A: both off
  EXPECT_EQ(cells_text(4, 22, 15, 0xD000), "SETTING OK     ");
  EXPECT_EQ(cells_text(7, 24, 14, 0xD000), "BACKUP OK     ");
  ASSERT_TRUE(pass(0x2C));  // 0x36: on; 0x40: off
  EXPECT_EQ(cells_text(4, 22, 15, 0xD000), "SETTING DIFFERS");
  EXPECT_EQ(cells_text(7, 24, 14, 0xD000), "BACKUP OK     ");
  // The last pass of each phase: 0x35 + 10 = 0x3F is on (0x40 would be off);
  // 0x2B + 20 = 0x3F is on too.
  ASSERT_TRUE(pass(0x35));  // 0x3F: on; 0x49: off
  EXPECT_EQ(cells_text(4, 22, 15, 0xD000), "SETTING DIFFERS");
  EXPECT_EQ(cells_text(7, 24, 14, 0xD000), "BACKUP OK     ");
  ASSERT_TRUE(pass(0x2B));  // 0x35: on; 0x3F: on
  EXPECT_EQ(cells_text(4, 22, 15, 0xD000), "SETTING DIFFERS");
  EXPECT_EQ(cells_text(7, 24, 14, 0xD000), "BACKUP RENEWED");
}

TEST_F(TopPageTest, ConfirmOpensTheLineUnderTheMovedCursor) {
  poke32(0x802CE7CCu, 55);
  poke32(0x802CE7C8u, 55);
  on_page(0, 6);
  s16 page_at_clear = -1;
  stub(screens::kClearPage, [&](u32) { page_at_clear = page(); });
  ASSERT_TRUE(pass(0, 0x2000, 0x0200));
  EXPECT_EQ(page_at_clear, 0);  // cleared first, then the line's page pushed
  EXPECT_EQ(page(), 30);        // line 0's page
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(peek16(kPageStack + 4), 0u);
  EXPECT_EQ(peek16(kPageStack + 6), 0u);
  EXPECT_EQ(count(screens::kClearPage), 1);
  EXPECT_EQ(peek32(0x802CE7CCu), 0u);
  EXPECT_EQ(peek32(0x802CE7C8u), 0xFFFFFFFFu);
  // Steps without confirm.
  on_page(0, 0);
  ASSERT_TRUE(pass(0, 0x1000));
  EXPECT_EQ(cursor(), 6);
  ASSERT_TRUE(pass(0, 0x3000));
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(count(screens::kClearPage), 1);
}
