// The link stamp from the date-time text (fields, invalid fields, wrap-around)
// and the link-age queries; the three empty routines.
#include <gtest/gtest.h>

#include <string>

#include "guest/link_messages/tests/link_message_test.h"

using namespace link_messages;

namespace {

class LinkStateTest : public LinkMessageTest {
 protected:
  u32 stamp(const std::string& text) {
    poke_str(kDateText, text.c_str());
    // Non-zero values go in first, so the checks after the run show that making a stamp also
    // resets the peer's words: the stamp to 0, side and setting to -1.
    poke32(kPeerStamp, 0x12345678u);
    poke32(kPeerSide, 5);
    poke32(kPeerSetting, 6);
    g::r(g::S0, 0x5050);
    EXPECT_TRUE(run(kMakeStamp));
    EXPECT_EQ(peek32(kPeerStamp), 0u);
    EXPECT_EQ(peek32(kPeerSide), 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kPeerSetting), 0xFFFFFFFFu);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return peek32(kLinkStamp);
  }
  // The stamp of fields Y, M, D, h, m, s (-1 for an invalid one), in 32 bits.
  static u32 seconds(s32 y, s32 mo, s32 d, s32 h, s32 mi, s32 s) {
    // Each month counts 31 days and each year 12 such months (32140800 = 372 * 86400), so 66/12/31
    // 23:59:59 comes out exactly one below 67/01/01 00:00:00. The unsigned casts let a field of -1
    // wrap instead of overflowing a signed value.
    return u32(y) * 32140800u + u32(mo - 1) * 2678400u + u32(d - 1) * 86400u + u32(h) * 3600u + u32(mi) * 60u + u32(s);
  }
};

}  // namespace

TEST_F(LinkStateTest, TheStampAddsTheSixFieldsIn32BitsWithoutRangeChecks) {
  EXPECT_EQ(stamp("97/10/23 (TH) 15:30:45"), 0xBB615BA5u);
  // With all six fields at -1 the sum is -(32140800 + 2 * 2678400 + 2 * 86400 + 3600 + 60 + 1) =
  // -37674061, or 0xFDC123B3 in 32 bits; month and day weigh double because 1 is taken off them
  // first.
  EXPECT_EQ(stamp("xx/xx/xx (TH) xx:xx:xx"), 0xFDC123B3u);
  struct Case {
    const char* text;
    u32 expect;
  } cases[] = {
      {"00/01/01 ---- 00:00:00", 0},
      {"66/12/31 .... 23:59:59", seconds(66, 12, 31, 23, 59, 59)},
      {"67/01/01 .... 00:00:00", seconds(67, 1, 1, 0, 0, 0)},
      {"00/13/40 .... 99:99:99", seconds(0, 13, 40, 99, 99, 99)},
      {"1 /10/23 .... 15:30:45", seconds(-1, 10, 23, 15, 30, 45)},  // a blank second digit
      {"97/:0/23 .... 15:30:45", seconds(97, -1, 23, 15, 30, 45)},  // ':' is past '9'
      {"97/10/2/ .... 15:30:45", seconds(97, 10, -1, 15, 30, 45)},  // '/' is below '0'
      {"97/10/23 .... 1a:30:45", seconds(97, 10, 23, -1, 30, 45)},
      {"97/10/23 .... 15:  :45", seconds(97, 10, 23, 15, -1, 45)},
      {"97/10/23 .... 15:30:4", seconds(97, 10, 23, 15, 30, -1)},   // the terminator
      {"97-10-23xxxxxx15x30x45", seconds(97, 10, 23, 15, 30, 45)},  // only the fixed places count
  };
  for (const auto& c : cases) EXPECT_EQ(stamp(c.text), c.expect) << c.text;
}

// The timeout is read as signed, so 0x80000000 means down, and the age as an unsigned halfword, so
// 0xFFFF comes back as 65535 and not as -1.
TEST_F(LinkStateTest, TheLinkAgeCountsOnlyWhileTheLinkIsUp) {
  struct Case {
    s32 timeout;
    u16 age;
    u32 expect;
  } cases[] = {{1, 0xFFFF, 0xFFFF}, {16, 7, 7}, {0, 7, 0}, {-5, 7, 0}, {s32(0x80000000u), 9, 0}, {0x7FFFFFFF, 0, 0}};
  for (const auto& c : cases) {
    poke32(kLinkTimeout, u32(c.timeout));
    poke16(kInAge, c.age);
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(kLinkAge));
    EXPECT_EQ(g::r(g::V0), c.expect) << c.timeout << " " << c.age;
  }
}

// A link that is down has age 0 whatever kInAge holds: with 9 there, mark 1 gives 1 and mark 0
// gives 0. The comparison is signed and 32 bits wide, so age 0xFFFF is below 0x10000 but not below
// -1.
TEST_F(LinkStateTest, TheAgeHasDroppedWhenItIsBelowTheMarkOfTheLastSendStep) {
  struct Case {
    s32 timeout;
    u16 age;
    s32 mark;
    u32 expect;
  } cases[] = {
      {16, 3, 4, 1},       {16, 4, 4, 0}, {16, 5, 4, 0}, {16, 0xFFFF, 0x10000, 1},
      {16, 0xFFFF, -1, 0}, {0, 9, 1, 1},  {0, 9, 0, 0},  {-1, 9, -3, 0},
  };
  for (const auto& c : cases) {
    poke32(kLinkTimeout, u32(c.timeout));
    poke16(kInAge, c.age);
    poke32(kAgeMark, u32(c.mark));
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(kAgeDropped));
    EXPECT_EQ(g::r(g::V0), c.expect) << c.timeout << " " << c.age << " " << c.mark;
  }
}

TEST_F(LinkStateTest, TheThreeEmptyRoutinesReturnAtOnce) {
  for (u32 addr : {0x800AADECu, 0x800AADF4u, 0x800AADFCu}) {
    // Here v0 has to survive the call, while the queries above must overwrite it.
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::V0), 0x1234u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}
