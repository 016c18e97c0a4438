// The settings mode: each item's increase and decrease on the 8-bit value,
// the save after every edit, the cursor's wrap, the page's lines, the leave
// button and the start.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kStart = 0x80010360u, kPage = 0x80010388u, kMode = 0x802CED8Cu;
// Maps a cursor position to its byte in the settings block. The two part company from item 3 on,
// since byte 0x03 has no item; item 11 is byte 0x10.
constexpr u32 kByteOf[12] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10};

class SettingsModePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    record(kBlockWrite);
    record(screens::kClearPage);
    record(screens::kSetTextMode);
    for (u32 i = 0; i < 12; ++i) {
      const u32 t = 0x80480000u + 8 * i;
      poke_str(t, ("LAB" + std::to_string(i / 10) + std::to_string(i % 10)).c_str());
      poke32(0x8022A708u + 4 * i, t);
    }
    for (u32 table : {0x8022A464u, 0x8022A410u, 0x8022A448u, 0x8022A458u, 0x8022A424u})
      for (u32 v = 0; v < 8; ++v) {
        // The factor 16 keeps the texts of different tables apart: the closest two tables are 12
        // bytes apart, so their texts start 192 bytes apart, and each set needs 64.
        const u32 t = 0x80490000u + (table & 0xFFFu) * 16 + 8 * v;
        poke_str(t, ("S" + std::to_string(v)).c_str());
        poke32(table + 4 * v, t);
      }
    text(0x802C29E4u, "TITLE");
    for (u32 b = 0; b < 22; ++b) poke8(setting(b), 1);
    poke32(kMode, 0x42);
  }
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
  // This page reads the player 1 controls and not the test switches that keys() sets.
  void p1(u16 repeat, u16 fresh = 0) {
    poke16(controls::kP1Repeat, repeat);
    poke16(controls::kP1New, fresh);
  }
};

}  // namespace

// Bit 0x0008 increases and 0x0800 decreases. Item 0 wraps within 1 to 9, yet 0 steps down to 255.
// Item 4 wraps within 0 to 4, and items 7 to 10 stop at 0 and 64, though a 70 is left alone by an
// increase. Item 11 drops to 0 on an increase, from 0, 1 and 5 alike.
TEST_F(SettingsModePageTest, EachItemStepsByItsRule) {
  struct Case {
    u16 item;
    u8 before, up, down;
  } cases[] = {
      {0, 9, 1, 8},  {0, 1, 2, 9},  {0, 0, 1, 255},  {1, 5, 6, 4}, {3, 0, 1, 255},  {2, 0, 1, 1},
      {2, 7, 0, 0},  {4, 4, 0, 3},  {4, 0, 1, 4},    {4, 9, 0, 8}, {5, 1, 0, 0},    {6, 1, 0, 0},
      {6, 0, 1, 1},  {6, 5, 0, 4},  {7, 64, 64, 63}, {8, 0, 1, 0}, {9, 70, 70, 69}, {10, 63, 64, 62},
      {11, 5, 0, 4}, {11, 0, 0, 0}, {4, 3, 4, 2},    {8, 1, 2, 0}, {11, 1, 0, 0},  // one from the ends: 4 kept, down to 0
  };
  for (const auto& c : cases) {
    for (bool up : {true, false}) {
      SetUp();
      poke16(kCursor, c.item);
      poke8(setting(kByteOf[c.item]), c.before);
      p1(up ? 0x0008 : 0x0800);
      ASSERT_TRUE(run(kPage));
      EXPECT_EQ(peek8(setting(kByteOf[c.item])), up ? c.up : c.down)
          << "item " << c.item << " from " << int(c.before) << (up ? " up" : " down");
      ASSERT_EQ(actions(), (std::vector<u32>{kBlockWrite}));  // saved even when unchanged
      EXPECT_EQ(recorded[0].a0, 2u);
      EXPECT_EQ(recorded[0].a1, kSettings);
      TearDown();
    }
  }
}

// Both bits together run both edits, so 10 ends as 10 but is saved twice. A cursor of 12 belongs
// to no item: no byte changes, yet the save still happens.
TEST_F(SettingsModePageTest, BothEditsInOneFrameAndAnOutOfRangeCursor) {
  poke16(kCursor, 7);
  poke8(setting(0x08), 10);
  p1(0x0808);
  ASSERT_TRUE(run(kPage));
  EXPECT_EQ(peek8(setting(0x08)), 10u);
  EXPECT_EQ(actions(), (std::vector<u32>{kBlockWrite, kBlockWrite}));

  SetUp();
  poke16(kCursor, 12);
  p1(0x0008);
  ASSERT_TRUE(run(kPage));
  for (u32 b = 0; b < 22; ++b) EXPECT_EQ(peek8(setting(b)), 1u) << b;
  EXPECT_EQ(actions(), (std::vector<u32>{kBlockWrite}));
}

// 0x0080 moves back, 0x0040 forward, and back wins when both are set. Moving the cursor saves
// nothing.
TEST_F(SettingsModePageTest, CursorWraps) {
  struct Case {
    u16 before, repeat;
    s16 after;
  } cases[] = {{0, 0x0080, 11}, {11, 0x0040, 0}, {5, 0x00C0, 4}, {5, 0x0040, 6}, {5, 0, 5}, {1, 0x0080, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kCursor, c.before);
    p1(c.repeat);
    ASSERT_TRUE(run(kPage));
    EXPECT_EQ(cursor(), c.after) << c.before << " " << std::hex << c.repeat;
    EXPECT_TRUE(recorded.empty());
    TearDown();
  }
}

// Item i is drawn on row 3 + 2i, so item 4 is on row 11, item 8 (byte 0x09) on row 19 and item 11
// on row 25. The line under the cursor gets 0xD000 for label and value alike.
TEST_F(SettingsModePageTest, DrawsLabelsAndValues) {
  poke16(kCursor, 4);
  poke8(setting(0x00), 0xFF);
  poke8(setting(0x05), 3);
  poke8(setting(0x09), 7);
  ASSERT_TRUE(run(kPage));
  EXPECT_EQ(cells_text(14, 1, 5, 0xE000), "TITLE");
  EXPECT_EQ(cells_text(5, 3, 5, 0xE000), "LAB00");
  EXPECT_EQ(cells_text(5, 11, 5, 0xD000), "LAB04");
  EXPECT_EQ(cells_text(5, 25, 5, 0xE000), "LAB11");
  EXPECT_EQ(cells_text(19, 3, 1, 0xE000), "5");  // 255 in one column
  EXPECT_EQ(cells_text(19, 11, 2, 0xD000), "S3");
  EXPECT_EQ(cells_text(19, 19, 2, 0xE000), "_7");
  EXPECT_EQ(cells_text(19, 25, 2, 0xE000), "S1");
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Leaving saves although nothing was edited, after the text mode has been set to 1 and then 2.
TEST_F(SettingsModePageTest, LeaveSavesAndEndsWithModeThree) {
  p1(0, 0x0100);
  ASSERT_TRUE(run(kPage));
  EXPECT_EQ(actions(),
            (std::vector<u32>{screens::kClearPage, screens::kSetTextMode, screens::kSetTextMode, kBlockWrite}));
  EXPECT_EQ(recorded[1].a0, 1u);
  EXPECT_EQ(recorded[2].a0, 2u);
  EXPECT_EQ(peek32(kMode), 3u);

  SetUp();
  // SetUp has already put 0x42 in the mode word, so the stub lowers it to 0x40; the final 0x42
  // must then come from the start routine after this call returns.
  stub(0x8000FFDCu, [](u32) { g::wr32(0x802CED8Cu, 0x40); });
  ASSERT_TRUE(run(kStart));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{0x8000FFDCu}));
  EXPECT_EQ(peek32(kMode), 0x42u);
}
