// The backup RAM test screen: set-up, the state machine on the operator's
// presses, the two passes over the backup RAM and a pass that finds a
// disturbed halfword.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
constexpr u32 kSetUp = 0x8008D83Cu, kPass = 0x8008D87Cu;
class BackupRamScreenTest : public ScreenTest {};
}  // namespace

TEST_F(BackupRamScreenTest, SetUpPrintsTheTitleAndStartsInStateZero) {
  stub(prog::kClearPage);
  // Starting from the failed state of the second pass shows that set-up really stores 0.
  poke32(kBackupState, 13);
  ASSERT_TRUE(run(kSetUp));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kClearPage, text_layer::kPrint}));
  EXPECT_EQ(prints, (std::vector<printed>{str(20, 2, kBackupTitle, kHighlight)}));
  EXPECT_EQ(peek32(kBackupState), 0u);
  EXPECT_EQ(peek32(kTopMode), 0x20u);
}

TEST_F(BackupRamScreenTest, PressesMoveTheStateAndLeaveComesAfter) {
  // Press 0x0008 advances states 0 and 2, and in state 4 selects mode 0x1F without changing the
  // state. In the other rows it subtracts 10: 11 returns to 1, 13 to 3, and 5 becomes -5, as no
  // range is checked. Bit 0x0100 is handled last, so in state 4 with 0x0108 its mode 3 replaces
  // 0x1F.
  struct Case {
    u32 state;
    u16 pressed;
    u32 state_after;
    u32 mode_after;
    std::vector<printed> shown;
  } cases[] = {
      {0, 0, 0, 0x20, {str(10, 4, kBackupPrompt1, kLabel)}},
      {0, 0x0008, 1, 0x20, {str(10, 4, kBackupPrompt1, kLabel)}},
      {2, 0x0008, 3, 0x20, {str(20, 4, kBackupPassed, kLabel), str(10, 5, kBackupPrompt2, kLabel)}},
      {4, 0x0008, 4, 0x1F, {str(20, 5, kBackupPassed, kLabel)}},
      {4, 0x0108, 4, 3, {str(20, 5, kBackupPassed, kLabel)}},
      {11, 0x0008, 1, 0x20, {}},
      {13, 0x0108, 3, 3, {}},
      {5, 0x0008, u32(-5), 0x20, {}},
      {11, 0x0100, 11, 3, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kBackupState, c.state);
    poke32(kTopMode, 0x20);
    poke16(kP1New, c.pressed);
    // A memory pass would write 0 to this first halfword, so the surviving 0x1234 proves that a
    // press only changes the state; the memory pass itself waits for the next call.
    poke16(kStartAddress, 0x1234);
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek32(kBackupState), c.state_after) << c.state;
    EXPECT_EQ(peek32(kTopMode), c.mode_after) << c.state;
    EXPECT_EQ(prints, c.shown) << c.state;
    EXPECT_EQ(peek16(kStartAddress), 0x1234u);  // no pass ran
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(BackupRamScreenTest, BothPassesWriteAndCheckEveryHalfword) {
  struct Case {
    u32 state;
    u32 row;
    u32 state_after;
  } cases[] = {{1, 4, 2}, {3, 5, 4}};
  for (const auto& c : cases) {
    SetUp();
    // The filler 0xA5A5 lies above the highest index, 0x7FFF, so no halfword can look right
    // without having been written.
    for (u32 k = 0; k < kBackupHalves; ++k) poke16(kStartAddress + 2 * k, 0xA5A5);
    poke32(kBackupState, c.state);
    poke16(kP1New, 0x0008);  // not looked at while a pass runs
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek32(kBackupState), c.state_after);
    // Each halfword holds its own index. The stride 0x1111 samples eight of them, from 0 to
    // 0x7777, and the last halfword is checked separately.
    for (u32 k = 0; k < kBackupHalves; k += 0x1111) EXPECT_EQ(peek16(kStartAddress + 2 * k), u16(k));
    EXPECT_EQ(peek16(kStartAddress + 0xFFFE), 0x7FFFu);
    // One heading is printed, then an address and a value for each halfword: 1 + 2 x 0x8000 =
    // 65537 entries. The last pair therefore sits at indexes 2 x kBackupHalves - 1 and 2 x
    // kBackupHalves.
    ASSERT_EQ(prints.size(), 1 + 2 * kBackupHalves);
    EXPECT_EQ(prints[0], str(20, c.row, kBackupRunning, kLabel));
    EXPECT_EQ(prints[1], hex(28, c.row, kStartAddress, 8, kLabel));
    EXPECT_EQ(prints[2], hex(37, c.row, 0x00, 2, kLabel));
    EXPECT_EQ(prints[2 * kBackupHalves - 1], hex(28, c.row, kStartAddress + 0xFFFE, 8, kLabel));
    // The last halfword holds 0x7FFF, but the screen is given only its low byte, 0xFF.
    EXPECT_EQ(prints[2 * kBackupHalves], hex(37, c.row, 0xFF, 2, kLabel));
    // After a full check the address variable is left one past the end.
    EXPECT_EQ(peek32(kBackupAddr), kStartAddress + 0x10000);
    TearDown();
  }
}

TEST_F(BackupRamScreenTest, SecondPassFindsAHalfwordThatAnotherWriteDisturbed) {
  // While halfword 0x120 is shown, halfword 0x121 is disturbed in its low byte.
  stub(text_layer::kPrintHex, [this](u32) {
    // The replacement stub has to record the print itself, or the checks on prints below would
    // find no hex fields. The fifth argument comes from the stack at sp + 16.
    prints.push_back(hex(g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16)));
    // Hex prints come from the check phase, so the change lands after all writes and just before
    // halfword 0x121 is read. It then holds 0x0100 where 0x0121 is expected.
    if (g::r(g::A2) == kStartAddress + 0x240) g::wr16(kStartAddress + 0x242, 0x0100);
  });
  poke32(kBackupState, 3);
  ASSERT_TRUE(run(kPass));
  // A failure adds 10 to the running state, 3 to 13, which is what lets a later press return to
  // the same pass by subtracting 10.
  EXPECT_EQ(peek32(kBackupState), 13u);
  EXPECT_EQ(peek32(kBackupAddr), kStartAddress + 0x242);  // left at the difference
  EXPECT_EQ(prints.back(), str(20, 5, kBackupFailed, kHighlight));
  EXPECT_EQ(prints[prints.size() - 3], hex(28, 5, kStartAddress + 0x242, 8, kLabel));
  // The value shown is the low byte that was read, 0x00, not the expected 0x21. The differing
  // halfword is printed before the failure text.
  EXPECT_EQ(prints[prints.size() - 2], hex(37, 5, 0x00, 2, kLabel));
  EXPECT_EQ(peek16(kStartAddress + 0xFFFE), 0x7FFFu);  // the write phase ran whole
}
