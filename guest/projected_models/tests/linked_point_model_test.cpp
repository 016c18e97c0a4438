// The linked-point model: flags merged from the two named records, the
// position at the followed point plus the offset, the gates of the draw, the
// projected draw with its depth-graded value, and the model swap of linked
// cabinets.
#include <gtest/gtest.h>

#include "guest/projected_models/tests/projected_test.h"

using namespace projected_test;

namespace {
constexpr s16 kOwn = 10, kA = 3, kB = 4;

// The model's record `own` names `a` as owner and `b` as parent, and each test alters these
// defaults before it runs the handler. The base set-up puts the camera at the origin with an
// identity matrix, so world positions double as view coordinates.
class LinkedPointModelTest : public ProjectedTest {
 protected:
  void SetUp() override {
    ProjectedTest::SetUp();
    floats(kLinkedProjK, kQ14, 2.0f, 1000.0f);
    floats(kLinkedGradeK, 0.125f, 10.5f, 4.0f);
    floats(kProjectionK, 9.0f, 9.0f, 9.0f);  // the routine's copy has its own
    floats(kScreenGradeK, 9.0f, 9.0f, 9.0f);
    words(kFollowOffset, {10, -20, 30});
    poke16(own + PART_OWNER, u16(kA));
    poke16(own + PART_PARENT, u16(kB));
    poke16(own + PART_MODEL, 0x1234);
    // These states let the draw through, so a test can close one gate at a time.
    poke16(a + OBJ_FRAME_STATE, 1);
    poke16(a + OBJ_TRACK_STATE, 1);
    poke16(a + OBJ_DRAW_SELECT, 0);
    words(b + PART_POS, {290, -480, -230});     // own position (300, -500, -200)
    words(a + OBJ_WORLD_POS, {-10, 20, -530});  // own position (0, 0, -500)
  }
  void run_handler() {
    g::r(g::A0, own);
    // S0 gets a marker because the handler must hand it back unchanged, as it must the stack
    // pointer.
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kLinkedPointModel));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
  }
  const u32 own = record(kOwn), a = record(kA), b = record(kB);
};
}  // namespace

// The expected flags keep only 0x4007 of the model's own and take the rest from the two records:
// 0xFFFF shrinks to 0x4007, and 0x0008 and 0x0010 make it 0x401F. In the fourth row 0x4FF7 adds
// just 0x0FF0, so the 6 survives. A merged 0x8000 stops both the move and the draw.
TEST_F(LinkedPointModelTest, FlagsMergedFromBothRecords) {
  struct Case {
    u16 own, fa, fb;
    bool same;
    u16 expect;
    bool moved;
  } cases[] = {
      {0xFFFF, 0x0008, 0x0010, false, 0x401F, true},  {0x0000, 0x8000, 0x0000, false, 0x8000, false},
      {0x4001, 0x0000, 0xC000, false, 0xC001, false}, {0x0006, 0x4FF7, 0x0000, false, 0x0FF6, true},
      {0x0000, 0x0020, 0x0000, true, 0x0020, true},
  };
  for (const auto& c : cases) {
    // Each row starts from fresh defaults and an empty draw list, so SetUp must come before the
    // row's own writes.
    SetUp();
    if (c.same) poke16(own + PART_PARENT, u16(kA));
    // No followed point gives 7, 7, 7, so finding it afterwards means the position was never
    // written.
    words(own + PART_POS, {7, 7, 7});
    poke16(own + REC_FLAGS, c.own);
    poke16(a + REC_FLAGS, c.fa);
    poke16(b + REC_FLAGS, c.fb);
    run_handler();
    EXPECT_EQ(peek16(own + REC_FLAGS), c.expect) << std::hex << c.own;
    EXPECT_EQ(get_words(own + PART_POS) != (std::array<s32, 3>{7, 7, 7}), c.moved);
    EXPECT_EQ(view_draws.size(), c.moved ? 1u : 0u);
    TearDown();
  }
}

// When parent and owner are the same record, the position comes from the owner's world position
// instead of the parent's part position. A zero frame state prevents even the move, while the
// other gates stop only the draw. With the offset's 30, a z of -230 becomes -200 and draws, but
// -229 becomes -199 and is too near.
TEST_F(LinkedPointModelTest, FollowedPointAndDrawGates) {
  struct Case {
    bool same;
    s16 active, visible, model, gate;
    s32 bz;
    std::array<s32, 3> pos;
    bool drawn;
  } cases[] = {
      {false, 1, 0, 0x1234, 1, -230, {300, -500, -200}, true},
      {true, 1, 0, 0x1234, 1, -230, {0, 0, -500}, true},
      {false, 0, 0, 0x1234, 1, -230, {7, 7, 7}, false},
      {false, 1, -1, 0x1234, 1, -230, {300, -500, -200}, false},
      {false, 1, 0, 127, 1, -230, {300, -500, -200}, false},
      {false, 1, 0, 128, 1, -230, {300, -500, -200}, true},
      {false, 1, 0, 0x1234, 0, -230, {300, -500, -200}, false},
      {false, 1, 0, 0x1234, 1, -229, {300, -500, -199}, false},
      {false, 1, 0, 0x1234, 1, -30, {300, -500, 0}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.same) poke16(own + PART_PARENT, u16(kA));
    words(own + PART_POS, {7, 7, 7});
    poke16(a + OBJ_FRAME_STATE, u16(c.active));
    poke16(a + OBJ_DRAW_SELECT, u16(c.visible));
    poke16(own + PART_MODEL, u16(c.model));
    poke16(a + OBJ_TRACK_STATE, u16(c.gate));
    poke32(b + PART_POS + 8, u32(c.bz));
    run_handler();
    EXPECT_EQ(get_words(own + PART_POS), c.pos) << c.model;
    EXPECT_EQ(view_draws.size(), c.drawn ? 1u : 0u) << c.model;
    TearDown();
  }
}

TEST_F(LinkedPointModelTest, DrawnUnrotatedAtTheProjectedPoint) {
  // The point (300, -500, -200) projects to 2 * 300 / -200 = -3 and 2 * -500 / -200 = 5.
  run_handler();
  // (-z * c1 + c2) - c3 = (25 + 10.5) - 4 = 31.5
  EXPECT_EQ(view_draws, (std::vector<view_draw>{{0x1234, -3, 5, -773, 0, 0, 0, 31}}));
  // The projection's result and differences stayed in the frame.
  EXPECT_EQ(get_words(kStackTop - 72 + 32), (std::array<s32, 3>{-3, 5, -200}));
  EXPECT_EQ(get_words(kStackTop - 72 + 48), (std::array<s32, 3>{300, -500, -200}));
}

TEST_F(LinkedPointModelTest, DepthGradedValueClamped) {
  struct Case {
    float c2;
    u32 value;
  } cases[] = {{22.9f, 23}, {23.0f, 23}, {40.5f, 40}, {61.99f, 61}, {62.0f, 61}, {500.0f, 61}, {-5.0f, 23}};
  for (const auto& c : cases) {
    SetUp();
    // With the first and third constants zero, depth drops out and c2 alone is graded. The
    // fraction is cut off and the result held to 23..61, so 22.9 gives 23 and 61.99 gives 61.
    floats(kLinkedGradeK, 0.0f, c.c2, 0.0f);
    run_handler();
    ASSERT_EQ(view_draws.size(), 1u);
    EXPECT_EQ(view_draws[0].value, c.value) << c.c2;
    TearDown();
  }
}

// Only link mode 1 swaps: side 0 turns 0x13D6 into 0x13D7, and side 1 does so with 0x13D5. The
// flag condition depends on the local index: the rows with index 0 swap when the other record has
// bit 31 set, those with index 1 when its bit 30 is clear.
TEST_F(LinkedPointModelTest, ModelSwappedOnLinkedCabinets) {
  struct Case {
    s32 link, side;
    s16 model;
    u32 index, other_flags;
    u32 drawn;
  } cases[] = {
      {0, 0, 0x13D6, 0, 0x80000000u, 0x13D6}, {1, 0, 0x13D6, 0, 0x80000000u, 0x13D7},
      {2, 0, 0x13D6, 0, 0xC0000000u, 0x13D6}, {1, 0, 0x13D6, 0, 0x00000000u, 0x13D6},
      {1, 0, 0x13D6, 1, 0x3FFFFFFFu, 0x13D7}, {1, 0, 0x13D6, 1, 0x40000000u, 0x13D6},
      {1, 0, 0x13D5, 0, 0x80000000u, 0x13D5}, {1, 1, 0x13D5, 0, 0x80000000u, 0x13D7},
      {1, 1, 0x13D6, 0, 0x80000000u, 0x13D6},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(prog::kLinkMode, u32(c.link));
    poke32(prog::kSide, u32(c.side));
    poke16(own + PART_MODEL, u16(c.model));
    poke32(player_record::kLocalIndex, c.index);
    // The other cabinet's record holds the flags; this cabinet's the opposite.
    poke32(player_record::record(1 - c.index) + PR_FLAGS, c.other_flags);
    // The complement makes a read of the wrong record reverse the decision, so the drawn model
    // would show it.
    poke32(player_record::record(c.index) + PR_FLAGS, ~c.other_flags);
    run_handler();
    ASSERT_EQ(view_draws.size(), 1u);
    EXPECT_EQ(view_draws[0].model, c.drawn) << c.link << c.side << c.index << std::hex << c.other_flags;
    TearDown();
  }
}
