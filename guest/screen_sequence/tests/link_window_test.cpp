// The link window countdown: which row of the countdown decides, the status
// byte of each window, and the resets on the agreement codes.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

class LinkWindowTest : public SequenceTest {};

}  // namespace

TEST_F(LinkWindowTest, TheCountdownsWindowAndTheCodeDecide) {
  struct Case {
    s32 before;
    s16 pause;
    s32 code;
    u32 side;
    s32 want_v, want_after;
    u8 want_status;  // 0xA5: unchanged
  } cases[] = {
      {1, 0, 0, 0, 2, 0, 0xA5},  // 0: row 3
      {2, 0, 0, 0, 0, 1, 0xA5},  // 1 and above: row 5
      {-119, 0, 0, 0, 0, -120, 0xA5},     {-118, 0, 0, 0, 2, -119, 0xA5},
      {-246, 0, 0, 0, 0, -247, 0xA5},     {-247, 0, 0, 0, 2, -248, 32},  // early window
      {-247, 0, 7, 0, 0, -248, 32},       {-247, 0, 8, 0, 2, -248, 32},
      {-247, 0, 9, 0, 0, -248, 32},       {-247, 0, 10, 0, 0, -248, 32},
      {-247, 0, 12, 0, 2, -248, 32},      {-247, 0, 11, 0, 0, 4, 32},
      {-247, 0, 11, 1, 0, 2, 32},         {-426, 0, 0, 0, 2, -427, 32},
      {-427, 0, 0, 0, 2, -428, 0xA5},                                        // row 2
      {-16378, 0, 7, 0, 2, -16379, 0xA5}, {-16379, 0, 7, 0, 0, -16380, 32},  // early window again
      {-16382, 0, 0, 0, 2, -16383, 32},   {-16383, 0, 0, 0, 1, -128, 16},    // late window
      {-16383, 0, 8, 0, 1, -128, 16},     {-16383, 0, 9, 0, 0, -16384, 16},
      {-16383, 0, 10, 0, 0, -16384, 16},  {-16383, 0, 12, 0, 1, -128, 16},
      {-17012, 0, 11, 1, 0, 2, 16},       {-17013, 0, 11, 0, 2, -17014, 0xA5},  // row 1
      {-248, 1, 11, 0, 0, 4, 32},                                               // paused: held, the row still applies
      {-16384, 1, 3, 0, 1, -128, 16},     {5, 1, 0, 0, 0, 5, 0xA5},
  };
  for (const auto& c : cases) {
    code = c.code;
    poke32(kWindowCountdown, u32(c.before));
    h(kPause, c.pause);
    poke32(kSide, c.side);
    poke8(kOwnBlock + REC_PRIVATE, 0xA5);
    ASSERT_TRUE(step(kLinkWindow));
    EXPECT_EQ(times(kAgreement), 1);
    EXPECT_EQ(g::rs(g::V0), c.want_v) << c.before << " code " << c.code;
    EXPECT_EQ(s32(peek32(kWindowCountdown)), c.want_after) << c.before << " code " << c.code;
    EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), c.want_status) << c.before << " code " << c.code;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}
