// The mode-select menu on the text layer: entering it, the cursor with its
// wrap, the blinking selection, going deeper and back, selecting a mode,
// the switch back to mode 10, the footer and the link frame set every frame.
#include <gtest/gtest.h>

#include "guest/controls/controls.h"
#include "guest/modes/modes.h"
#include "guest/screens/tests/screen_test.h"

using namespace modes;

namespace {

constexpr u32 kEnter = 0x8000A4CCu;
constexpr u32 kFrame = 0x8000A5C8u;
constexpr u32 kItems = 0x80400000u;
constexpr u32 kTexts = 0x80410000u;

constexpr u32 kSetupCalls[] = {screens::kClearPage, screens::kBackdrop, screens::kDisplayBits, screens::kFadeDown,
                               screens::kRasterSplit};

class ModeMenuTest : public ScreenTest {
 protected:
  u32 next_text = kTexts;

  void SetUp() override {
    ScreenTest::SetUp();
    next_text = kTexts;
    for (u32 r : kSetupCalls) record(r);
    for (u32 r : {kSoundSetup, kSavedSettingsSend, kRomTextA, kRomTextB}) record(r);
    menu(0, {{"ALPHA", 5, 7}, {"BETA", 7, 0x101}, {"GAMMA", 9, -1}});
    menu(1, {{"ONE", 5, 0x105}, {"TWO", 6, -1}});
    menu(5, {{"FIVE", 5, 3}, {"BACK", 6, -1}});
    poke_str(kFooterLabels, "LBL-A");
    poke_str(kFooterLabels + 8, "LBL-B");
    poke_str(kFooterLabels + 16, "LBL-C");
    poke_str(kDateText, "DATE");
  }
  struct item {
    const char* text;
    s16 row, value;
  };
  void menu(u32 m, std::vector<item> items) {
    const u32 array = kItems + 0x100 * m;
    poke32(kMenuTable + 8 * m, array);
    poke16(kMenuTable + 8 * m + 4, u16(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      poke_str(next_text, items[i].text);
      poke32(array + 8 * u32(i), next_text);
      poke16(array + 8 * u32(i) + 4, u16(items[i].row));
      poke16(array + 8 * u32(i) + 6, u16(items[i].value));
      next_text += 16;
    }
  }
  s16 level() { return s16(peek16(kMenuLevel)); }
  s16 cursor(s32 l) { return s16(peek16(kMenuCursor + 2 * u32(l))); }
  s16 shown(s32 l) { return s16(peek16(kMenuStack + 2 * u32(l))); }
  bool frame(u16 repeat, u16 fresh = 0, u16 switches = 0, u32 counter = 2) {
    poke16(controls::kP1Repeat, repeat);
    poke16(controls::kP1New, fresh);
    poke16(controls::kSwitchNew, switches);
    poke32(kFrameCounter, counter);
    poke8(kLinkOutType, 0);
    poke16(kLinkOutLength, 0);
    recorded.clear();
    return run(kFrame);
  }
  bool setup_made() {
    std::vector<u32> got;
    for (const auto& r : recorded)
      if (std::find(std::begin(kSetupCalls), std::end(kSetupCalls), r.addr) != std::end(kSetupCalls))
        got.push_back(r.addr);
    return got == std::vector<u32>(std::begin(kSetupCalls), std::end(kSetupCalls));
  }
};

}  // namespace

TEST_F(ModeMenuTest, EnteringResetsTheMenuAndSetsEverythingUp) {
  poke16(kMenuLevel, 3);
  poke16(kMenuCursor, 2);
  poke16(kMenuStack, 4);
  ASSERT_TRUE(run(kEnter));
  EXPECT_EQ(level(), 0);
  EXPECT_EQ(cursor(0), 0);
  EXPECT_EQ(shown(0), 0);
  ASSERT_EQ(recorded.size(), 7u);
  EXPECT_EQ(recorded[1].a0, 0x00400080u);
  EXPECT_EQ(recorded[2].a0, 1u);
  EXPECT_EQ(recorded[2].a1, 1u);
  EXPECT_EQ(recorded[3].a0, 0x02000000u);
  EXPECT_EQ(recorded[3].a1, 1u);
  EXPECT_EQ(recorded[4].a0, 0xFFFFFFFFu);
  EXPECT_EQ(recorded[4].a1, 0u);
  EXPECT_EQ(recorded[5].addr, kSoundSetup);
  EXPECT_EQ(recorded[6].addr, kSavedSettingsSend);
  EXPECT_EQ(peek8(kLinkOutType), 5u);
  EXPECT_EQ(peek16(kLinkOutLength), 100u);
  EXPECT_EQ(peek32(kTopMode), 10u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  recorded.clear();
  ASSERT_TRUE(run(0x8000A564u));
  EXPECT_TRUE(setup_made());
  EXPECT_EQ(recorded.back().addr, kSoundSetup);
  EXPECT_EQ(peek32(kTopMode), 4u);
  recorded.clear();
  ASSERT_TRUE(run(0x8000A47Cu));
  EXPECT_TRUE(setup_made());
  EXPECT_EQ(recorded.size(), 5u);
}

TEST_F(ModeMenuTest, TheCursorWrapsAndStepsOnceAFrame) {
  struct Case {
    s16 from;
    u16 repeat;
    s16 to;
  } cases[] = {{2, 0x0040, 0}, {1, 0x0200, 2}, {0, 0x0080, 2}, {1, 0x0080, 0}, {1, 0x02C0, 2}, {1, 0, 1}};
  for (const auto& c : cases) {
    poke16(kMenuCursor, u16(c.from));
    ASSERT_TRUE(frame(c.repeat));
    EXPECT_EQ(cursor(0), c.to) << c.from << " " << c.repeat;
    EXPECT_EQ(peek8(kLinkOutType), 5u);
    EXPECT_EQ(peek16(kLinkOutLength), 100u);
    EXPECT_EQ(recorded.front().addr, kSavedSettingsSend);
  }
}

TEST_F(ModeMenuTest, ItemsAndFooterAreDrawnWithTheSelectionBlinking) {
  poke16(kMenuCursor, 1);
  ASSERT_TRUE(frame(0, 0, 0, 2));
  EXPECT_EQ(cells_text(12, 5, 5, 0xB000), "ALPHA");
  EXPECT_EQ(cells_text(12, 7, 4, 0xD000), "BETA");
  EXPECT_EQ(cells_text(12, 9, 5, 0xB000), "GAMMA");
  EXPECT_EQ(cells_text(12, 24, 5, 0xE000), "LBL-A");
  EXPECT_EQ(cells_text(17, 24, 4, 0xE000), "DATE");
  EXPECT_EQ(cells_text(12, 25, 5, 0xF000), "LBL-B");
  EXPECT_EQ(cells_text(12, 26, 5, 0xC000), "LBL-C");
  std::vector<std::pair<u32, u32>> rom;
  for (const auto& r : recorded)
    if (r.addr == kRomTextA || r.addr == kRomTextB) {
      EXPECT_EQ(r.a0, 17u);
      rom.push_back({r.a1, r.a2});
    }
  EXPECT_EQ(rom, (std::vector<std::pair<u32, u32>>{{25, 0xF000}, {26, 0xC000}}));
  // Lit while bit 1 or bit 2 of the counter is set, each on its own; plain
  // when both are clear, whatever the bits around them.
  const struct {
    u32 counter, attr;
  } blink[] = {{0, 0xB000}, {1, 0xB000}, {8, 0xB000},   {9, 0xB000},          {0xFFFFFFF9u, 0xB000},
               {4, 0xD000}, {6, 0xD000}, {0xD, 0xD000}, {0xFFFFFFFBu, 0xD000}};
  for (const auto& b : blink) {
    ASSERT_TRUE(frame(0, 0, 0, b.counter));
    EXPECT_EQ(cells_text(12, 7, 4, b.attr), "BETA") << b.counter;
  }
  ASSERT_TRUE(run(0x8000A3B0u));  // the items alone, counter 0xFFFFFFFB
  EXPECT_EQ(cells_text(12, 7, 4, 0xD000), "BETA");
}

// Deeper down, the items are those of the menu shown at that depth, and the
// lit one is the cursor of that depth, not of the depth below.
TEST_F(ModeMenuTest, TheSelectionLitIsTheCursorOfTheCurrentDepth) {
  poke16(kMenuLevel, 1);
  poke16(kMenuStack + 2, 1);
  poke16(kMenuCursor, 0);
  poke16(kMenuCursor + 2, 1);
  ASSERT_TRUE(frame(0, 0, 0, 2));
  EXPECT_EQ(cells_text(12, 5, 3, 0xB000), "ONE");
  EXPECT_EQ(cells_text(12, 6, 3, 0xD000), "TWO");
  poke16(kMenuCursor, 1);
  poke16(kMenuCursor + 2, 0);
  ASSERT_TRUE(run(0x8000A3B0u));  // the items alone
  EXPECT_EQ(cells_text(12, 5, 3, 0xD000), "ONE");
  EXPECT_EQ(cells_text(12, 6, 3, 0xB000), "TWO");
}

TEST_F(ModeMenuTest, SelectingGoesDeeperBackOrToAMode) {
  // 0x101 at depth 0: depth 1 on menu 1, item 0, screen set up again.
  poke16(kMenuCursor, 1);
  ASSERT_TRUE(frame(0, 0x0100));
  EXPECT_EQ(level(), 1);
  EXPECT_EQ(shown(1), 1);
  EXPECT_EQ(cursor(1), 0);
  EXPECT_TRUE(setup_made());
  // 0x105 at depth 1: depth 2, menu 5.
  ASSERT_TRUE(frame(0, 0x0008));
  EXPECT_EQ(level(), 2);
  EXPECT_EQ(shown(2), 5);
  EXPECT_EQ(cursor(2), 0);
  // A mode value: only top_mode changes.
  poke32(kTopMode, 10);
  ASSERT_TRUE(frame(0, 0x0100));
  EXPECT_EQ(peek32(kTopMode), 3u);
  EXPECT_EQ(level(), 2);
  EXPECT_FALSE(setup_made());
  // -1 goes back one depth, keeping the cursor of the depth below.
  poke16(kMenuCursor + 4, 1);
  ASSERT_TRUE(frame(0, 0x0100));
  EXPECT_EQ(level(), 1);
  EXPECT_TRUE(setup_made());
  EXPECT_EQ(peek32(kTopMode), 3u);
  // -1 at depth 0 only sets the screen up again.
  poke16(kMenuLevel, 0);
  poke16(kMenuCursor, 2);
  ASSERT_TRUE(frame(0, 0x0100));
  EXPECT_EQ(level(), 0);
  EXPECT_TRUE(setup_made());
}

// 0xFF is the last mode value; 0x100 the first menu value (menu 0 again).
TEST_F(ModeMenuTest, ModeAndMenuValuesSplitAt0x100) {
  menu(0, {{"MODE-FF", 5, 0xFF}, {"SUB-0", 7, 0x100}});
  poke32(kTopMode, 10);
  poke16(kMenuCursor, 0);
  ASSERT_TRUE(frame(0, 0x0100));
  EXPECT_EQ(peek32(kTopMode), 0xFFu);
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(setup_made());
  poke32(kTopMode, 10);
  poke16(kMenuCursor, 1);
  ASSERT_TRUE(frame(0, 0x0100));
  EXPECT_EQ(level(), 1);
  EXPECT_EQ(shown(1), 0);
  EXPECT_EQ(peek32(kTopMode), 10u);
  EXPECT_TRUE(setup_made());
}

TEST_F(ModeMenuTest, TheSwitchBackToModeTenComesAfterASelection) {
  poke16(kMenuCursor, 0);
  ASSERT_TRUE(frame(0, 0x0100, 0x0080));
  EXPECT_EQ(peek32(kTopMode), 10u);
  poke32(kTopMode, 1);
  ASSERT_TRUE(frame(0, 0, 0x0080));
  EXPECT_EQ(peek32(kTopMode), 10u);
  poke32(kTopMode, 1);
  ASSERT_TRUE(frame(0, 0, 0x7F7F));
  EXPECT_EQ(peek32(kTopMode), 1u);
}
