// The point display command: the projection of the object or its part, the
// point relative to the screen centre, who is shown the points, and the
// message with the value in thousands.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

// Runs the point display command with stubs for projection, display and link queue, and checks
// which of them are called, in which order and with what. The projection stub hands out the screen
// point a row has chosen, and the other two stubs keep what they receive for later comparison.
// Flags and points of the block decide whether the points are shown, sent, both or neither.
constexpr u32 kShow = 0x800BDFB0u;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;
constexpr u32 kP1 = 0x802F4060u + 1140u;

class PointDisplayTest : public GuestRoutineTest {
 protected:
  u32 screen_x = 0, screen_y = 0;
  std::array<s32, 2> shown_at{};
  std::array<u32, 2> message{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke16(kBlock + in_block(REC_ID), 0x0ABC);
    poke16(kBlock + in_block(OBJ_POINTS), 3000);
    poke32(player_record::kLocalIndex, 1);
    stub(kObjectEyeProject, [this](u32) {
      // The fifth argument lies on the stack at SP + 16 under the MIPS o32 calling convention;
      // here it is the address that receives the two screen coordinates.
      const u32 buf = g::rd32(g::r(g::SP) + 16);
      g::wr32(buf, screen_x);
      g::wr32(buf + 4, screen_y);
    });
    // Both words are copied during the call, so the check does not depend on what the guest memory
    // holds afterwards.
    stub(kPointDisplay, [this](u32) { shown_at = {s32(g::rd32(g::r(g::A0))), s32(g::rd32(g::r(g::A0) + 4))}; });
    stub(kLinkQueue, [this](u32) { message = {g::rd32(g::r(g::A1)), g::r(g::A0)}; });
  }
  bool go(u8 part) {
    // The part is the second byte from the top: part 2 makes the word 0x11022233.
    poke32(kCmd, 0x11002233u | (u32(part) << 16));
    g::r(g::A0, kBlock);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    const bool ok = run(kShow);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    return ok;
  }
};

TEST_F(PointDisplayTest, ProjectsShowsAndSends) {
  struct tcase {
    const char* what;
    u32 flags;
    s16 points;
    u8 part;
    u32 sx, sy;
    std::vector<u32> calls;
    std::array<s32, 2> at;
    u32 message_word;  // id, part, value / 1000
  };
  const std::vector<u32> both{kObjectEyeProject, kPointDisplay, kLinkQueue};
  const std::vector<u32> show{kObjectEyeProject, kPointDisplay};
  const std::vector<u32> send{kObjectEyeProject, kLinkQueue};
  // The shown point is x - 320 and 240 - y, so (100, 400) becomes (-220, -160). In the message,
  // -3000 points become -3, stored as the byte 0xFD, and 999 and -999 are both cut to 0. Only the
  // row with points of -1 treats them as absent; other negative points are still shown or sent.
  const tcase cases[] = {
      {"disabled", 0x00008020u, 3000, 1, 0, 0, {}, {}, 0},
      {"no points", 0x00018020u, -1, 1, 0, 0, {}, {}, 0},
      {"both: part 0xFF is 4", 0x00018020u, -3000, 0xFF, 320, 240, both, {0, 0}, 0x0ABC04FDu},
      {"both and other: both rule", 0x00038020u, 5000, 0, 0, 0, both, {-320, 240}, 0x0ABC0005u},
      {"other only sends", 0x00030020u, 999, 2, 100, 400, send, {}, 0x0ABC0200u},
      {"0 points send 0 thousands", 0x00030020u, 0, 2, 100, 400, send, {}, 0x0ABC0200u},
      {"-999 points send 0 thousands", 0x00030020u, -999, 2, 100, 400, send, {}, 0x0ABC0200u},
      {"this cabinet shows", 0x00010020u, 3000, 2, 100, 400, show, {-220, -160}, 0},
      {"silent shows", 0x00018010u, 3000, 2, 100, 400, show, {-220, -160}, 0},
      {"silent other: projection only", 0x00030010u, 3000, 2, 100, 400, {kObjectEyeProject}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke16(kBlock + in_block(OBJ_POINTS), u16(c.points));
    screen_x = c.sx;
    screen_y = c.sy;
    // SetUp leaves these two alone, so without the reset a row that shows or sends nothing would
    // see the values of the row before.
    shown_at = {};
    message = {};
    ASSERT_TRUE(go(c.part));
    EXPECT_EQ(called_addrs(), c.calls);
    if (!c.calls.empty()) {
      EXPECT_EQ(calls()[0].a[0], 0xFFFFFFFFu);
      EXPECT_EQ(calls()[0].a[1], c.part == 0xFF ? 4u : c.part);
      EXPECT_EQ(calls()[0].a[2], kP1);
      EXPECT_EQ(calls()[0].a[3], kP1 + 12);
    }
    EXPECT_EQ(shown_at, c.at);
    // A zero word marks the rows without a message; their call list already proves that the queue
    // was not reached.
    if (c.message_word) {
      EXPECT_EQ(message[0], c.message_word);
      EXPECT_EQ(message[1], kEncodePoints);
    }
    TearDown();
  }
}

}  // namespace
