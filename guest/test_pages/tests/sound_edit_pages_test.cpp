// The sound test's edit lines: the level limits and their attributes, the
// send to the sound CPU, the save and return on confirm; the code's digits
// with their clamp-then-wrap steps and the three confirms that leave.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kLevel4 = 0x8000E660u, kLevel3 = 0x8000E774u, kDigits = 0x8000E888u;
constexpr u32 kSend = 0x8009D900u, kCode = 0x802CE7CCu;

// Calls to the addresses given to record() land in `recorded` with their arguments, so a test can
// ask whether a send or a save happened and in which order. The sound check is a plain stub,
// counted by count() and kept out of `recorded`. Byte 0x0B starts off its default (5 against 40)
// and byte 0x0A at its default (40), which gives the display test both attributes without more
// setup.
class SoundEditPagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    record(kSend);
    record(kBlockWrite);
    stub(kSoundCheck);
    text(0x802C28A4u, "LEVEL4");
    text(0x802C2898u, "LEVEL3");
    text(0x802C288Cu, "CODE");
    poke8(setting(0x0B), 5);
    poke8(default_of(0x0B), 40);
    poke8(setting(0x0A), 40);
    poke8(default_of(0x0A), 40);
    poke8(setting(0x09), 0x77);  // canaries next to the edited bytes
    poke8(setting(0x0C), 0x77);
    on_page(20, 0);
  }
};

}  // namespace

// Each row presses one key pattern on one level line. At a limit the byte stays as it was and
// nothing is sent: 64 with 0x1000 stays 64, 0 with 0x2000 stays 0. A send therefore follows a
// changed value, not a pressed key.
TEST_F(SoundEditPagesTest, LevelLinesStepWithinTheirLimitsAndSendEveryChange) {
  struct Case {
    u32 routine, byte;
    s32 row;
    u8 before;
    u16 repeat;
    u8 after;
    bool sent;
  } cases[] = {
      {kLevel4, 0x0B, 7, 5, 0x1000, 6, true},    {kLevel4, 0x0B, 7, 64, 0x1000, 64, false},
      {kLevel4, 0x0B, 7, 64, 0x3000, 64, false},  // up held: down not tested
      {kLevel4, 0x0B, 7, 5, 0x2000, 4, true},    {kLevel4, 0x0B, 7, 0, 0x2000, 0, false},
      {kLevel3, 0x0A, 9, 10, 0x2000, 9, true},   {kLevel3, 0x0A, 9, 10, 0, 10, false},
  };
  for (const auto& c : cases) {
    // The calls and memory of one case must not reach the next, so each case sets the fixture up
    // and tears it down itself, inside the pair gtest already runs around the test.
    SetUp();
    poke8(setting(c.byte), c.before);
    keys(c.repeat);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek8(setting(c.byte)), c.after) << std::hex << c.routine << " " << int(c.before);
    // The block write is recorded too, so a size of 0 or 1 also proves that stepping a level does
    // not save the settings.
    EXPECT_EQ(recorded.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(recorded[0].a0, 0x802CEE08u);
    }
    EXPECT_EQ(peek8(setting(0x09)), 0x77);
    EXPECT_EQ(peek8(setting(0x0C)), 0x77);
    EXPECT_EQ(count(kSoundCheck), 1);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The label keeps 0xD000 while the digits change attribute. With idle at 8 the off-default value 5
// shows 0xE000 in place of 0xD000, so the blink phase takes precedence over the default marking.
TEST_F(SoundEditPagesTest, LevelShowsTwoDigitsInItsAttributeAndBlinks) {
  struct Case {
    u32 routine;
    s32 row;
    u16 idle;
    const char* label;
    u32 attr;
    const char* digits;
  } cases[] = {
      {kLevel4, 7, 0, "LEVEL4", 0xD000, "05"},  // differs from its default
      {kLevel4, 7, 8, "LEVEL4", 0xE000, "05"},  // blink phase
      {kLevel3, 9, 0, "LEVEL3", 0xF000, "40"},  // at its default
  };
  for (const auto& c : cases) {
    SetUp();
    keys(0, 0, c.idle);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(cells_text(13, c.row, 6, 0xD000), c.label);
    EXPECT_EQ(cells_text(30, c.row, 2, c.attr), c.digits) << c.label << " " << c.idle;
    TearDown();
  }
}

TEST_F(SoundEditPagesTest, ConfirmSavesTheSettingsAndReturns) {
  keys(0, 0x0200);
  ASSERT_TRUE(run(kLevel3));
  // No step key is held, so the save is the sole recorded call; a send here would make the size 2.
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].addr, kBlockWrite);
  EXPECT_EQ(recorded[0].a0, 2u);
  EXPECT_EQ(recorded[0].a1, kSettings);
  EXPECT_EQ(page(), 7);
  EXPECT_EQ(cursor(), 2);
  EXPECT_EQ(depth(), 0);
}

// A step adds or takes 1, 10 or 100 by the edited digit. Overshooting from inside the range stops
// at the limit, and the wrap needs a start on the limit itself. Down by 10 from 5 gives -5, held
// at 0; down from 0 gives 338. Up by 100 from 300 gives 400, held at 338; up from 338 gives 0.
// With both bits the down step runs before the up step, so 5 goes to 4 and back to 5.
TEST_F(SoundEditPagesTest, CodeDigitsClampThenWrap) {
  struct Case {
    s32 before;
    u16 digit, repeat;
    s32 after;
  } cases[] = {
      {0, 0, 0x2000, 338},  {0, 1, 0x2000, 338},   {0, 2, 0x2000, 338},   {5, 1, 0x2000, 0}, {338, 0, 0x1000, 0},
      {338, 2, 0x1000, 0},  {300, 2, 0x1000, 338}, {330, 1, 0x1000, 338}, {5, 0, 0x3000, 5}, {123, 1, 0x1000, 133},
      {123, 2, 0x2000, 23}, {0, 0, 0x3000, 0},  // 338 after down, then wrapped by up
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kCode, u32(c.before));
    poke16(kCursor, c.digit);
    keys(c.repeat);
    ASSERT_TRUE(run(kDigits));
    EXPECT_EQ(s32(peek32(kCode)), c.after) << c.before << " digit " << c.digit << " keys " << std::hex << c.repeat;
    // Unlike a level, a changed code causes neither a send nor a save.
    EXPECT_TRUE(recorded.empty());
    TearDown();
  }
}

TEST_F(SoundEditPagesTest, CodeShowsItsDigitsAndBlinksTheEditedOne) {
  // 207: each edited digit (units, tens, hundreds) redrawn in its blink phase.
  const std::string digits = "207";
  for (u16 edited = 0; edited < 3; ++edited) {
    SetUp();
    poke32(kCode, 207);
    poke16(kCursor, edited);
    keys(0, 0, 8);
    ASSERT_TRUE(run(kDigits));
    EXPECT_EQ(cells_text(13, 12, 4, 0xD000), "CODE");
    for (u32 col = 22; col <= 24; ++col) {
      // Digit 0 is the units at column 24, so a higher digit number lies further left: edited 1
      // gives column 23, the "0" of 207. The other two columns must keep 0xD000, the attribute of
      // a code other than 0.
      const u16 attr = col == 24u - edited ? 0xE000 : 0xD000;
      EXPECT_EQ(cells_text(col, 12, 1, attr), digits.substr(col - 22, 1)) << edited << " " << col;
    }
    TearDown();
  }

  SetUp();
  poke32(kCode, 0);
  ASSERT_TRUE(run(kDigits));
  EXPECT_EQ(cells_text(22, 12, 3, 0xF000), "000");
}

// The first two confirms move the cursor on one digit and stay on the page; the confirm on digit 2
// returns to the page below.
TEST_F(SoundEditPagesTest, ThirdConfirmLeavesWithoutSaving) {
  for (u16 digit : {0, 1}) {
    SetUp();
    poke16(kCursor, digit);
    keys(0, 0x0200);
    ASSERT_TRUE(run(kDigits));
    EXPECT_EQ(cursor(), digit + 1);
    EXPECT_EQ(page(), 20);
    TearDown();
  }
  poke16(kCursor, 2);
  keys(0, 0x0200);
  ASSERT_TRUE(run(kDigits));
  EXPECT_EQ(page(), 7);
  EXPECT_EQ(cursor(), 2);
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(count(kSoundCheck), 1);
}
