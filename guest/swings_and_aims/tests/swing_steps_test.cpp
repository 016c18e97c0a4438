// The swing command step (standing request, posted command, hold count,
// sound) and the swing motion step (damping, limits, rebound, settling).
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/testing/routine_test.h"

using namespace swings_and_aims;

namespace {

constexpr u32 kCommandStep = 0x80108210u, kMotionStep = 0x8010837Cu;
constexpr u32 kSoundSetAt = 0x80210000u;
const u32 kRec = object_pool::record(3);

class SwingStepsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Requested as the signed halfword 0xFF80; by then the swing is written.
    stub(kSoundCodePick, [](u32) {
      EXPECT_EQ(g::rd16(kRec + 14) & 0x0101u, 0x0101u);
      EXPECT_NE(g::rd16(kRec + 16), 0x7777u);
      g::r(g::V0, 0x0001FF80u);
    });
    stub(kSoundRequest);
    poke32(kSoundSet, kSoundSetAt);
    poke16(kSoundSetAt + 4, 1);
  }
};

}  // namespace

TEST_F(SwingStepsTest, CommandStep) {
  struct Case {
    s16 pause;
    u16 state;
    u32 a1;
    s32 cmd, hold;
    u16 sound_switch;
    u16 state_after, rate_after;
    s32 cmd_after, hold_after;
    bool sound;
  } cases[] = {
      // Paused or moving: nothing, the hold count stands still.
      {1, 0x0011, 0, 0, 3, 1, 0x0011, 0x7777, 0, 3, false},
      {0, 0x0111, 0, 0, 3, 1, 0x0111, 0x7777, 0, 3, false},
      // Standing request back while out: by the side bit.
      {0, 0x0011, 0, -1, 0, 1, 0x0110, 0xFB80, -1, 0, false},
      {0, 0x1011, 0, -1, 0, 1, 0x1110, 0x0480, -1, 0, false},
      // Back while in: nothing starts; a posted 0 stays and its hold counts.
      {0, 0x0010, 0, -1, 0, 1, 0x0010, 0x7777, -1, 0, false},
      {0, 0x0010, 0, 0, 2, 1, 0x0010, 0x7777, 0, 1, false},
      // Request back, but a posted 1 swings it out anyway.
      {0, 0x0010, 0, 1, 0, 1, 0x0111, 0x0580, -1, 0, true},
      // Standing request out: by the side bit, with the sound.
      {0, 0x1010, 1, -1, 0, 1, 0x1111, 0xFA80, -1, 0, true},
      {0, 0x0010, 1, -1, 0, 0, 0x0111, 0x0580, -1, 0, false},  // sound switched off
      // Out while out: nothing; hold 1 runs out and posts a swing back.
      {0, 0x0011, 1, -1, 1, 1, 0x0011, 0x7777, 0, 0, false},
      // Out while out with a posted 0: back, then at once out again.
      {0, 0x0011, 1, 0, 0, 1, 0x0111, 0x0580, -1, 0, true},
      // Neither request: the table alone; negative hold untouched.
      {0, 0x0010, 2, 1, -1, 1, 0x0111, 0x0580, -1, -1, true},
      {0, 0x0011, 2, 0, 5, 1, 0x0110, 0xFB80, -1, 4, false},
      {0, 0x0011, 2, 7, 5, 1, 0x0011, 0x7777, 7, 4, false},
  };
  u32 group = 0;
  for (const auto& c : cases) {
    SetUp();
    group = (group + 3) & 7;
    const u32 e = 0x802D28C0u + 8 * group;
    poke16(prog::kPause, u16(c.pause));
    poke16(kSoundSetAt + 4, c.sound_switch);
    poke16(kRec + 14, c.state);
    poke16(kRec + 16, 0x7777);
    poke32(e, u32(c.cmd));
    poke32(e + 4, u32(c.hold));
    poke32(e - 8, 0xAAAAAAAAu);
    poke32(e + 8, 0xBBBBBBBBu);
    g::r(g::A0, kRec);
    g::r(g::A1, c.a1);
    g::r(g::A2, group);
    g::r(g::S0, 0x1234u);
    g::r(g::S1, 0x5678u);
    ASSERT_TRUE(run(kCommandStep));
    const auto where = ::testing::Message() << std::hex << c.state << " a1 " << c.a1 << " cmd " << c.cmd;
    EXPECT_EQ(peek16(kRec + 14), c.state_after) << where;
    EXPECT_EQ(peek16(kRec + 16), c.rate_after) << where;
    EXPECT_EQ(s32(peek32(e)), c.cmd_after) << where;
    EXPECT_EQ(s32(peek32(e + 4)), c.hold_after) << where;
    EXPECT_EQ(peek32(e - 8), 0xAAAAAAAAu);
    EXPECT_EQ(peek32(e + 8), 0xBBBBBBBBu);
    if (c.sound) {
      ASSERT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest})) << where;
      EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x4Au);
      const auto r = calls_of(kSoundRequest)[0];
      EXPECT_EQ(r.a[0], 0xFFFFFF80u);
      EXPECT_EQ(r.a[1], kRec + 204);
      EXPECT_EQ(r.a[2], 0u);
      EXPECT_EQ(r.a[3], 0u);
      // The frame: 32 bytes, ra at +24, s1 +20, s0 +16.
      EXPECT_EQ(r.sp, kStackTop - 32);
      EXPECT_EQ(peek32(r.sp + 24), kHostSite + 8);
      EXPECT_EQ(peek32(r.sp + 20), 0x5678u);
      EXPECT_EQ(peek32(r.sp + 16), 0x1234u);
    } else {
      EXPECT_TRUE(called_addrs().empty()) << where;
    }
    EXPECT_EQ(g::r(g::S0), 0x1234u);
    EXPECT_EQ(g::r(g::S1), 0x5678u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SwingStepsTest, MotionStep) {
  struct Case {
    u16 state, rest, angle, rate;
    u16 state_after, angle_after, rate_after;
  } cases[] = {
      {0x0011, 0x4000, 0x4000, 0x0100, 0x0011, 0x4000, 0x0100},  // not moving: nothing
      // Damping: a fifteenth, at least one unit.
      {0x0111, 0x4000, 0x4000, 14, 0x0111, 0x400E, 13},
      {0x0111, 0x4000, 0x4000, 15, 0x0111, 0x400F, 14},
      {0x0111, 0x4000, 0x4000, u16(-14), 0x0111, 0x3FF2, u16(-13)},
      {0x0111, 0x4000, 0x4000, u16(-15), 0x0111, 0x3FF1, u16(-14)},
      // Positive side settles at a rate of -7 .. -1, not at 0 or -8.
      {0x0111, 0x4000, 0x5000, u16(-3), 0x0011, 0x4FFD, u16(-2)},
      {0x0111, 0x4000, 0x5000, u16(-8), 0x0011, 0x4FF8, u16(-7)},
      {0x0111, 0x4000, 0x5000, u16(-9), 0x0111, 0x4FF7, u16(-8)},
      {0x0111, 0x4000, 0x5000, u16(-1), 0x0111, 0x4FFF, 0},
      // Positive side past the limit: held there, a quarter of the rate reversed.
      {0x0111, 0x4000, 0x7EF0, 0x20, 0x0011, 0x7F00, u16(-7)},
      // Negative side: rebound at -0x480, at -3, none exactly at the limit.
      {0x1111, 0x4000, 0x0200, u16(-1234), 0x1111, 0x0100, 0x0120},
      {0x1111, 0x4000, 0x0102, u16(-4), 0x1011, 0x0100, 1},
      {0x1111, 0x4000, 0x0104, u16(-4), 0x1111, 0x0100, u16(-3)},
      {0x1111, 0x0100, 0xC300, u16(-0x200), 0x1111, 0xC200, 0x78},  // the limit wraps
      // Back: ends when the angle passes the rest angle in its direction.
      {0x0110, 0x4000, 0x4010, u16(-0x20), 0x0010, 0x4000, u16(-30)},
      {0x1110, 0x4000, 0x3FF0, 0x10, 0x1110, 0x4000, 15},
      {0x1110, 0x4000, 0x3FF0, 0x11, 0x1010, 0x4000, 16},
      {0x0110, 0x4000, 0x3FF0, 0x11, 0x0110, 0x4001, 16},
      {0x0110, 0x4000, 0x4010, u16(-0x10), 0x0110, 0x4000, u16(-15)},  // on the rest angle: goes on
      // Positive side on the limit (no rebound) and one past it.
      {0x0111, 0x4000, 0x7EF0, 0x10, 0x0111, 0x7F00, 15},
      {0x0111, 0x4000, 0x7EF0, 0x11, 0x0011, 0x7F00, u16(-4)},
      // Negative side one past the limit: held there, 1 = -(-3 >> 2) settles.
      {0x1111, 0x4000, 0x0103, u16(-4), 0x1011, 0x0100, 1},
      // Negative side settles at a rate of 1 .. 7, not at 0 or 8.
      {0x1111, 0x4000, 0x3000, 8, 0x1011, 0x3008, 7},
      {0x1111, 0x4000, 0x3000, 9, 0x1111, 0x3009, 8},
      {0x1111, 0x4000, 0x3000, 1, 0x1111, 0x3001, 0},
  };
  for (const auto& c : cases) {
    poke16(kRec + 14, c.state);
    poke16(kRec + 16, c.rate);
    poke16(kRec + 18, c.rest);
    poke16(kRec + 250, c.angle);
    g::r(g::A0, kRec);
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    ASSERT_TRUE(run(kMotionStep));
    const auto where = ::testing::Message() << std::hex << c.state << " " << c.angle << " " << c.rate;
    // The damping's r / 15 is the multiply-high by 0x88888889, on every
    // moving call.
    EXPECT_EQ(kq_n_mults - mults, (c.state & 0x0100u) ? 1u : 0u) << where;
    EXPECT_EQ(kq_n_divides - divides, 0u) << where;
    EXPECT_EQ(peek16(kRec + 14), c.state_after) << where;
    EXPECT_EQ(peek16(kRec + 250), c.angle_after) << where;
    EXPECT_EQ(peek16(kRec + 16), c.rate_after) << where;
    EXPECT_EQ(peek16(kRec + 18), c.rest);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  EXPECT_TRUE(called_addrs().empty());
}
