// The register read-back test: one register read's access sequence, and the
// set-up's ten passes over registers 0x40-0x7F with one mark per register.
#include <gtest/gtest.h>

#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kTest2Setup = 0x801123A4u;
constexpr u32 kGoodMark = 0x80403000u, kBadMark = 0x80403010u;

class RegisterReadbackTest : public SystemPageTest {};

}  // namespace

TEST_F(RegisterReadbackTest, ARegisterReadSetsTheFlagShiftsTheNumberInAndReadsBothHalves) {
  struct read_case {
    u32 n, first, second;
  } cases[] = {{0x40, 0x4000, 0x0040}, {0x7F, 0x7F00, 0x007F}, {0x1234, 0x3400, 0x1234}};
  for (const auto& c : cases) {
    SetUp();
    script_read(kK4f6High, {0xBEEF});
    script_read(kK4f6Low, {0x0F0F});
    g::r(g::A0, c.n);
    ASSERT_TRUE(run(kRegisterRead));
    EXPECT_EQ(g::r(g::V0), 0xBEEF0F0Fu);
    EXPECT_EQ(chip_writes(),
              (std::vector<chip_write>{{kK4f6Flag, 2, 0}, {kK4f6Shift, 2, c.first}, {kK4f6Shift, 2, c.second}}));
    EXPECT_EQ(routine_test::reads, (std::vector<u32>{kK4f6High, kK4f6Low}));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kK4f6Ack, kK3p7Setup, kK4f6Ack}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(RegisterReadbackTest, TenPassesMarkEveryRegisterThatDifferedInAnyPass) {
  poke32(kReadbackMarks, kGoodMark);
  poke32(kReadbackMarks + 4, kBadMark);
  poke32(kReadbackAttrs, 0x4000);
  poke32(kReadbackAttrs + 4, 0x2000);
  poke32(kReadbackExpected, 0xDEADDEADu);  // word 0: never compared
  for (u32 i = 1; i <= 64; ++i) poke32(kReadbackExpected + 4 * i, 0x00A00000u + i * 0x10001u);
  poke32(kDeviceStep, 1);
  // The read answers the expected value, except register 0x45 in pass 7 and
  // register 0x7F in every pass.
  std::vector<u32> asked;
  stub(kRegisterRead, [&asked](u32) {
    const u32 n = g::r(g::A0);
    asked.push_back(n);
    const u32 pass = u32(asked.size() - 1) / 64;
    const u32 i = n - 0x40 + 1;
    u32 v = 0x00A00000u + i * 0x10001u;
    if ((n == 0x45 && pass == 7) || n == 0x7F) v ^= 0x100;
    g::r(g::V0, v);
  });
  ASSERT_TRUE(run(kTest2Setup));

  ASSERT_EQ(asked.size(), 640u);
  for (u32 k = 0; k < 640; ++k) ASSERT_EQ(asked[k], 0x40 + k % 64) << k;
  EXPECT_EQ(peek32(kDeviceStep), 7u);
  EXPECT_EQ(g::r(g::V0), 0u);
  std::vector<page_call> text{{kClearText, 0, 0, 0, 0}, {kPrintRecords, 10, kTest2Records, 0, 0}};
  for (u32 i = 1; i <= 64; ++i) {
    const bool bad = i == 6 || i == 64;
    text.push_back({kPrintString, i <= 32 ? 38 - i : 70 - i, i <= 32 ? 13u : 14u, bad ? 0x2000u : 0x4000u,
                    bad ? kBadMark : kGoodMark});
  }
  EXPECT_EQ(text_calls(), text);
  // Register 0x40 at the right of row 13, 0x7F at the left of row 14.
  EXPECT_EQ(text[2], (page_call{kPrintString, 37, 13, 0x4000, kGoodMark}));
  EXPECT_EQ(text.back(), (page_call{kPrintString, 6, 14, 0x2000, kBadMark}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
