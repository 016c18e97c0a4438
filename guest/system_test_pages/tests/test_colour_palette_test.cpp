// Test 4's set-up: the last 256 entries of each palette plane saved and
// loaded with the test colours, the rest of the planes untouched.
#include <gtest/gtest.h>

#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kTest4Setup = 0x801129E4u;
constexpr u32 kPlanes[3] = {0xA6A10000u, 0xA6A20000u, 0xA6A30000u};
constexpr u32 kSaved[3] = {kPaletteSave, kSavedGreen, kSavedBlue};

class TestColourPaletteTest : public SystemPageTest {
 protected:
  // XOR puts the plane number in the top nibble, so entry 0x7F00 reads 0x6F00, 0x5F00 and 0x4F00
  // in the three planes. Seeded values stay at 0x4E00 or above and cannot pass for a byte-sized
  // test colour.
  static u16 old_colour(u32 plane, u32 e) { return u16(((plane + 1) << 12) ^ e); }
  // Wraps to a byte: entry 255 of plane 2 gives 767 * 7 + 1 = 5370, kept as 250.
  static u8 test_colour(u32 i, u32 plane) { return u8((3 * i + plane) * 7 + 1); }
};

}  // namespace

TEST_F(TestColourPaletteTest, SavesTheLast256EntriesAndLoadsTheTestColours) {
  // Seeds 512 entries per plane, so the lower 256 can reveal a stray write.
  for (u32 plane = 0; plane < 3; ++plane)
    for (u32 e = 0x7E00; e < 0x8000; ++e) poke16(kPlanes[plane] + 2 * e, old_colour(plane, e));
  for (u32 i = 0; i < 256; ++i)
    for (u32 plane = 0; plane < 3; ++plane) poke8(kTestColours + 3 * i + plane, test_colour(i, plane));
  fill(kPaletteSave - 4, 4, 0x5C);
  // 256 halfwords take 0x200 bytes, so this guard directly follows the last saved entry.
  fill(kSavedBlue + 0x200, 4, 0x5C);
  poke32(kDeviceStep, 1);
  ASSERT_TRUE(run(kTest4Setup));

  for (u32 plane = 0; plane < 3; ++plane) {
    for (u32 i = 0; i < 256; ++i) {
      ASSERT_EQ(peek16(kSaved[plane] + 2 * i), old_colour(plane, 0x7F00 + i)) << plane << " " << i;
      // The 16-bit read also requires a zero upper byte.
      ASSERT_EQ(peek16(kPlanes[plane] + 2 * (0x7F00 + i)), test_colour(i, plane)) << plane << " " << i;
    }
    for (u32 e = 0x7E00; e < 0x7F00; ++e) ASSERT_EQ(peek16(kPlanes[plane] + 2 * e), old_colour(plane, e));
  }
  EXPECT_EQ(peek32(kPaletteSave - 4), 0x5C5C5C5Cu);
  EXPECT_EQ(peek32(kSavedBlue + 0x200), 0x5C5C5C5Cu);
  EXPECT_EQ(peek16(kK5m1LayerReg), 7u);
  EXPECT_EQ(peek32(kDeviceStep), 11u);
  EXPECT_EQ(g::r(g::V0), 0u);
  // Comparing whole vectors also fixes the calls' order and number.
  EXPECT_EQ(text_calls(), (std::vector<page_call>{{kClearText, 0, 0, 0, 0}, {kPrintRecords, 2, kTest4Records, 0, 0}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
