// The player-offset draws: the sequence walk, the scaled player vector
// (times the scale halfword, / 70, / 128 or 64, each truncated), turned
// through the negated-angle matrix and added to x and y, and the skipped
// third frames of the first handler.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/player_record.h"

using namespace drawn_test;

namespace {
class PlayerOffsetDrawsTest : public DrawnTest {
 protected:
  std::vector<vec3> vectors;
  void SetUp() override {
    DrawnTest::SetUp();
    vectors.clear();
    // The turn: a stub that hands back the vector swapped and marked.
    stub(kRowTimes, [this](u32) {
      const u32 v = g::r(g::A1), out = g::r(g::A2);
      vectors.push_back({g::rds32(v), g::rds32(v + 4), g::rds32(v + 8)});
      g::wr32(out, g::rd32(v + 4));
      g::wr32(out + 4, g::rd32(v));
      g::wr32(out + 8, 0x7777);
    });
    poke32(player_record::kLocalIndex, 1);
    const u32 pr = player_record::record(1);
    poke32(pr + 164, 7000);
    poke32(pr + 168, u32(-139));
    poke32(pr + 172, 0x7FFFFFFF);
    poke16(pr + 188, 128);
    poke32(player_record::record(0) + 164, 99999);
    set3(kRec + SEQ_POS, {1000, 2000, 3000});
    for (u32 i = 0; i < 3; ++i) poke16(kRec + SEQ_MATRIX + 2 * i, u16(0xF000 + i));
    poke32(kRec + SEQ_PARAM, 0x00004000);
  }
};
}  // namespace

TEST_F(PlayerOffsetDrawsTest, PlayerVectorMovesTheDrawnPoint) {
  struct Case {
    u32 routine;
    s32 divisor;
  } cases[] = {{kPlayerOffsetDraw3, 128}, {kPlayerOffsetDraw, 64}};
  for (const auto& c : cases) {
    SetUp();
    sequence({{0, 11}, {10, 22}, {20, -1}});
    frame(11);  // counted to 12: not skipped
    handle(c.routine);
    // 7000 x 128 / 70 = 12800; -139 x 128 = -17792, / 70 = -254; 0x7FFFFFFF x 128 wraps to -128, / 70 = -1.
    const vec3 want{12800 / c.divisor, -254 / c.divisor, -1 / c.divisor};
    ASSERT_EQ(vectors.size(), 1u);
    EXPECT_EQ(vectors[0], want);
    EXPECT_EQ(calls_of(kRowTimes).at(0).a[0], kCameraMatrix);
    ASSERT_EQ(draws.size(), 1u);
    const draw& d = draws[0];
    EXPECT_EQ(d.builder, kModelDrawPrefixed);
    EXPECT_EQ(s32(d.a[0]), 22);
    EXPECT_EQ(s32(d.a[1]), 1000 + want[1]);
    EXPECT_EQ(s32(d.a[2]), 2000 + want[0]);
    EXPECT_EQ(s32(d.a[3]), 3000);
    EXPECT_EQ(d.stack[0], 0xFFFFF000u);
    EXPECT_EQ(d.stack[1], 0xFFFFF001u);
    EXPECT_EQ(d.stack[2], 0xFFFFF002u);
    EXPECT_EQ(d.stack[3], 0x4000u);
    EXPECT_EQ(frame(), 12);
    TearDown();
  }
}

TEST_F(PlayerOffsetDrawsTest, FirstHandlerSkipsCountedFramesLeavingTwo) {
  struct Case {
    u32 routine;
    std::vector<s16> drawn;  // frames after the count at which a draw happened
  } cases[] = {{kPlayerOffsetDraw3, {0, 1, 3, 4, 6}}, {kPlayerOffsetDraw, {0, 1, 2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    SetUp();
    sequence({{0, 11}, {6, -1}});
    frame(-1);
    std::vector<s16> drawn;
    for (int call = 0; call < 8; ++call) {
      const size_t before = draws.size();
      handle(c.routine);
      if (draws.size() > before) drawn.push_back(frame());
    }
    // Frame -1 waits and counts to 0; frames 0..5 draw; frame 6 releases.
    std::vector<s16> want;
    for (s16 f : c.drawn)
      if (f >= 1 && f <= 6) want.push_back(f);
    EXPECT_EQ(drawn, want) << std::hex << c.routine;
    EXPECT_TRUE(released());
    TearDown();
  }
}

// Each path's budget from the steps' addresses: the prologue (5) and the
// epilogue (6) on every path; the start test's branch-likely taken (7) or
// not, its slot annulled (6), then the pause test (3) and the count in the
// branch's slot (5); a walk pass that moves on 13, the one that finds its
// entry 11, one that meets the end 3 before the release mark (4); the count
// 3 or 6; the skip test 17 with its multiply; the player record 11; the
// scaled vector 19 + 17 + 17 words run (the checks branch over both breaks)
// with two multiplies and a divide each; the turn's 2 and the draw's 15, each
// with its jal pair.
TEST_F(PlayerOffsetDrawsTest, EachPathRunsTheWordsOfItsSteps) {
  constexpr s32 kVector = 11 + 53 + 2 + 2 + 15 + 2;  // steps 7-10, the jal pairs included
  constexpr s32 kVectorCycles = 3 * (2 * 3 + 35);    // its multiplies' and divides' extra cycles
  struct Case {
    u32 routine;
    s16 frame;
    bool paused;
    s32 instructions, stub_calls, extra;  // extra: the multiplies' and divides' cycles
  } cases[] = {
      {kPlayerOffsetDraw3, -1, false, 5 + 6 + 5 + 6, 0, 0},
      {kPlayerOffsetDraw3, -1, true, 5 + 6 + 3 + 6, 0, 0},
      {kPlayerOffsetDraw3, 11, false, 5 + 7 + 13 + 11 + 6 + 17 + kVector + 6, 2, 3 + kVectorCycles},
      {kPlayerOffsetDraw3, 0, true, 5 + 7 + 11 + 3 + 17 + kVector + 6, 2, 3 + kVectorCycles},
      {kPlayerOffsetDraw3, 1, false, 5 + 7 + 11 + 6 + 17 + 6, 0, 3},  // counted to 2: skipped
      {kPlayerOffsetDraw3, 20, false, 5 + 7 + 13 + 13 + 3 + 4 + 6, 0, 0},
      {kPlayerOffsetDraw, -1, false, 5 + 6 + 5 + 6, 0, 0},
      {kPlayerOffsetDraw, -1, true, 5 + 6 + 3 + 6, 0, 0},
      {kPlayerOffsetDraw, 11, false, 5 + 7 + 13 + 11 + 6 + kVector + 6, 2, kVectorCycles},
      {kPlayerOffsetDraw, 1, true, 5 + 7 + 11 + 3 + kVector + 6, 2, kVectorCycles},
      {kPlayerOffsetDraw, 20, false, 5 + 7 + 13 + 13 + 3 + 4 + 6, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    sequence({{0, 11}, {10, 22}, {20, -1}});
    frame(c.frame);
    pause(c.paused);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(c.routine), cost(c.instructions, c.stub_calls) + c.extra)
        << std::hex << c.routine << std::dec << " frame " << c.frame << " paused " << c.paused;
    TearDown();
  }
}
