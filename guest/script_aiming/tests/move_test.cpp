// The move command: constant-speed and eased moves frame by frame, the wait
// until the target is reached, and the command that never starts.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

constexpr u32 kMove = 0x800BE2D0u;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;
constexpr u32 kK = 0x802C1574u;

class MoveTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    pokef(kK, 1.0f / 16384.0f);
  }
  void command(s16 c, s32 x, s32 y, s32 z) {
    poke32(kCmd, u32(u16(c)) << 16 | 0x60u);
    poke32(kCmd + 4, u32(x));
    poke32(kCmd + 8, u32(y));
    poke32(kCmd + 12, u32(z));
  }
  void at(s32 x, s32 y, s32 z) {
    poke32(kBlock + in_block(OBJ_LOCAL_POS), u32(x));
    poke32(kBlock + in_block(OBJ_LOCAL_POS) + 4, u32(y));
    poke32(kBlock + in_block(OBJ_LOCAL_POS) + 8, u32(z));
  }
  s32 pos(int i) { return s32(g::rd32(kBlock + in_block(OBJ_LOCAL_POS) + 4 * i)); }
  // Runs frames until the command pointer moves or `limit` frames have run.
  std::vector<std::array<s32, 3>> frames(int limit) {
    std::vector<std::array<s32, 3>> v;
    for (int k = 0; k < limit; ++k) {
      g::r(g::A0, kBlock);
      EXPECT_TRUE(run(kMove));
      EXPECT_EQ(g::r(g::SP), kStackTop);
      v.push_back({pos(0), pos(1), pos(2)});
      if (g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)) != kCmd) break;
    }
    return v;
  }
};

TEST_F(MoveTest, ConstantSpeedTruncatesTowardZero) {
  command(-4, 10, -10, 1000);
  at(0, 0, 1000);
  const auto v = frames(10);
  EXPECT_EQ(
      v, (std::vector<std::array<s32, 3>>{{0, 0, 1000}, {3, -3, 1000}, {5, -5, 1000}, {8, -8, 1000}, {10, -10, 1000}}));
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 16);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_STATE_FLAGS)), 0x20u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_MOVE_START)), 0u);
}

TEST_F(MoveTest, OneFrameMoveAndZeroCount) {
  command(-1, 7, 8, 9);
  at(1, 2, 3);
  EXPECT_EQ(frames(5), (std::vector<std::array<s32, 3>>{{1, 2, 3}, {7, 8, 9}}));
  SetUp();
  command(0, 7, 8, 9);
  at(1, 2, 3);
  EXPECT_EQ(frames(3).size(), 3u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_STATE_FLAGS)), 0x20u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_MOVE_START) + 8), 3u);
}

TEST_F(MoveTest, EasedMoveReadsTheCosine) {
  // Sine table values at the indices the angles 0x8000, 0x4000, 0 read.
  poke16(prog::kSineTable + 2 * 0xC000, u16(-0x4000));
  poke16(prog::kSineTable + 2 * 0x8000, 0);
  poke16(prog::kSineTable + 2 * 0x4000, 0x4000);
  command(2, 100, -100, 0);
  at(-100, 100, 64);
  // Weights 0x4000, 0x2000, 0: start, halfway, target.
  EXPECT_EQ(frames(5), (std::vector<std::array<s32, 3>>{{-100, 100, 64}, {0, 0, 32}, {100, -100, 0}}));
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 16);
}

// Three frames eased toward a target off every axis: the angles (n << 15) /
// 3 read the entries 0xC000, 38229, 27306 and 0x4000, chosen here as
// -0x4000, -4097, 4097 and 0x4000. Halved toward zero: w = 0x2000 - h / 2 =
// 0x4000, 0x2000 + 2048 = 10240 (not 10241), 0x2000 - 2048 = 6144, 0; the
// start lies (16384, -16384, 8192) from the target, so the moves are w, -w
// and w / 2 from it.
TEST_F(MoveTest, EasedWeightsHalveTowardZero) {
  poke16(prog::kSineTable + 2 * 0xC000, u16(-0x4000));
  poke16(prog::kSineTable + 2 * 38229, u16(-4097));
  poke16(prog::kSineTable + 2 * 27306, 4097);
  poke16(prog::kSineTable + 2 * 0x4000, 0x4000);
  command(3, 5, -7, 11);
  at(5 + 16384, -7 - 16384, 11 + 8192);
  EXPECT_EQ(
      frames(6),
      (std::vector<std::array<s32, 3>>{
          {16389, -16391, 8203}, {5 + 10240, -7 - 10240, 11 + 5120}, {5 + 6144, -7 - 6144, 11 + 3072}, {5, -7, 11}}));
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 16);
}

// A cosine of -1 halves toward zero to 0, so the weight stays 0x2000 (a
// shift alone would give -1 and 0x2001); 1 halves to 0 as well.
TEST_F(MoveTest, ACosineOfMinusOneHalvesToZero) {
  poke16(prog::kSineTable + 2 * 0xC000, u16(-1));
  poke16(prog::kSineTable + 2 * 0x8000, 1);
  poke16(prog::kSineTable + 2 * 0x4000, 0x4000);
  command(2, 100, 0, 0);
  at(100 + 16384, 0, 0);
  EXPECT_EQ(frames(4), (std::vector<std::array<s32, 3>>{{100 + 0x2000, 0, 0}, {100 + 0x2000, 0, 0}, {100, 0, 0}}));
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 16);
}

TEST_F(MoveTest, WaitFlagAlreadySetKeepsCounterAndStart) {
  command(-4, 10, 0, 0);
  at(0, 0, 0);
  poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x120);
  poke16(kBlock + in_block(OBJ_SCRIPT_WAIT), 2);
  poke32(kBlock + in_block(OBJ_MOVE_START), u32(-10));
  g::r(g::A0, kBlock);
  ASSERT_TRUE(run(kMove));
  EXPECT_EQ(pos(0), 10 + (2 * -20) / 4);
  EXPECT_EQ(g::rds16(kBlock + in_block(OBJ_SCRIPT_WAIT)), 1);
  EXPECT_EQ(s32(g::rd32(kBlock + in_block(OBJ_MOVE_START))), -10);
}

}  // namespace
