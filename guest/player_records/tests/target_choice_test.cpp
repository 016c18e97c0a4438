// The automatic target choice: the walk along the active list (records
// passed over, resumed after each rejected candidate), the target mark, the
// chance, the projection's verdict and the jitter of the accepted point.
#include <gtest/gtest.h>

#include "guest/player_records/tests/player_test.h"
#include "guest/testing/pool_bounds.h"

using namespace player_records;

namespace {

constexpr u32 kOut = 0x80180000u;
constexpr u32 kEye = 0x80180100u;
constexpr u32 kAngles = 0x80180200u;

struct object {
  s32 index;
  u16 flags;
  u32 block_word;
};

class TargetChoiceTest : public PlayerTest {
 protected:
  struct projection {
    s32 x, y;
    u32 result;
  };
  std::vector<projection> projections;  // the k-th projection's point and result
  std::vector<u32> projected;           // pool indices projected, in order
  void SetUp() override {
    PlayerTest::SetUp();
    projections = {{100, 200, 0}};
    projected.clear();
    auto n = std::make_shared<size_t>(0);
    stub(kObjectEyeProject, [this, n](u32) {
      const projection& p = projections[std::min(*n, projections.size() - 1)];
      ++*n;
      projected.push_back(g::r(g::A0));
      if (p.result != 0xFFFFFFFEu) {  // -2 leaves the point alone
        const u32 out = gx::arg(4);
        g::wr32(out, u32(p.x));
        g::wr32(out + 4, u32(p.y));
      }
      g::r(g::V0, p.result);
    });
    poke32(kOut, 0xAAAA);
    poke32(kOut + 4, 0xBBBB);
  }
  // The active list in the given order, ended by `end`.
  void pool(const std::vector<object>& list, s16 end = -1) {
    poke16(kActiveHead, u16(list.empty() ? end : s16(list[0].index)));
    for (size_t k = 0; k < list.size(); ++k) {
      const u32 rec = pool_record(list[k].index);
      poke16(rec + REC_NEXT, u16(k + 1 < list.size() ? s16(list[k + 1].index) : end));
      poke16(rec + REC_FLAGS, list[k].flags);
      poke32(rec + OBJ_STATE_FLAGS, list[k].block_word);
    }
  }
  u32 choose() {
    g::r(g::A0, kOut);
    g::r(g::A1, kEye);
    g::r(g::A2, kAngles);
    EXPECT_TRUE(run(kTargetChoice));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  s32 out_x() { return s32(peek32(kOut)); }
  s32 out_y() { return s32(peek32(kOut + 4)); }
};

}  // namespace

TEST_F(TargetChoiceTest, EmptyListReturnsAtOnce) {
  for (s16 head : {s16(-1), s16(-7)}) {
    SetUp();
    pool({}, head);
    EXPECT_EQ(choose(), 0u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kOut), 0xAAAAu);
    TearDown();
  }
}

TEST_F(TargetChoiceTest, AcceptedPointIsShakenBySixteenPixels) {
  struct Case {
    u32 selector_byte, r1, r2;
    s32 x, y;
    u32 result;
  } cases[] = {
      {0x0B, 0x25, 0x1F, 100 - 16 + 5, 200 + 15, 0},
      {0xF8, 0x00, 0xE0, 100 - 16, 200 - 16, 0},
      {0x07, 0x1F, 0x10, 100 + 15, 200, 0xFFFF0000u},  // only the low 16 bits of the result count
  };
  for (const auto& c : cases) {
    SetUp();
    pool({{12, 0x0001, 0x60}});
    projections = {{100, 200, c.result}};
    stub_seq(kRandomByte, {19, c.selector_byte, c.r1, c.r2});
    EXPECT_EQ(choose(), 1u);
    EXPECT_EQ(out_x(), c.x);
    EXPECT_EQ(out_y(), c.y);
    const auto p = calls_of(kObjectEyeProject);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].a[0], 12u);
    EXPECT_EQ(p[0].a[1], c.selector_byte & 7);
    EXPECT_EQ(p[0].a[2], kEye);
    EXPECT_EQ(p[0].a[3], kAngles);
    EXPECT_EQ(peek32(p[0].sp + 16), kOut);
    EXPECT_EQ(count(kRandomByte), 4);
    TearDown();
  }
}

TEST_F(TargetChoiceTest, OnlyActiveTargetMarkedObjectsAreConsidered) {
  pool({{3, 0x0000, 0x60},        // not in use
        {4, 0x8001, 0x60},        // passed over
        {5, 0x0001, 0x20},        // not a target
        {6, 0x0001, 0x00800060},  // marked off
        {7, 0x0003, 0xFF7FFFFF},  // a target among other bits
        {8, 0x0001, 0x60}});
  stub_seq(kRandomByte, {0});
  EXPECT_EQ(choose(), 1u);
  EXPECT_EQ(projected, std::vector<u32>{7});
}

// The walk's head and next index on both sides of the pool's end: the pool's
// last record, an active target, is chosen; an index past the pool, or below
// 0 other than -1, ends the walk as the end marker does (nothing projected,
// 0), though the record past the pool is a target too.
TEST_F(TargetChoiceTest, TheWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const bool at_head : {false, true}) {
      SCOPED_TRACE(testing::Message() << e.index << (at_head ? " at the head" : " after record 4"));
      SetUp();
      pool({{399, 0x0001, 0x60}});
      pool_bounds::copy_record(399, 400);
      if (at_head)
        pool({}, e.index);
      else
        pool({{4, 0x8001, 0x60}}, e.index);
      stub_seq(kRandomByte, {0});
      EXPECT_EQ(choose(), e.in_pool ? 1u : 0u);
      EXPECT_EQ(projected, e.in_pool ? std::vector<u32>{399} : std::vector<u32>{});
      TearDown();
    }
  }
}

TEST_F(TargetChoiceTest, TheWalkResumesAfterEachRejectedCandidate) {
  pool({{9, 1, 0x60}, {2, 1, 0x60}, {30, 1, 0x60}, {1, 1, 0x60}});
  // 9 loses its draw, 2 projects off the picture, 30 not in front, 1 is taken.
  projections = {{700, 5, 0xFFFFFFFFu}, {0, 0, 0xFFFFFFFEu}, {320, 240, 0}};
  stub_seq(kRandomByte, {20, 0, 0, 0, 0, 0, 0, 16, 16});
  EXPECT_EQ(choose(), 1u);
  EXPECT_EQ(projected, (std::vector<u32>{2, 30, 1}));
  EXPECT_EQ(out_x(), 320);
  EXPECT_EQ(out_y(), 240);
}

TEST_F(TargetChoiceTest, EveryCandidateLosingReturnsZeroWithTheLastPointLeft) {
  pool({{4, 1, 0x60}, {5, 1, 0x60}, {6, 1, 0x60}}, -3);
  projections = {{-5, 900, 0xFFFFFFFFu}, {0, 0, 0xFFFFFFFEu}};
  stub_seq(kRandomByte, {0, 0, 0, 0, 200});
  EXPECT_EQ(choose(), 0u);
  EXPECT_EQ(projected, (std::vector<u32>{4, 5}));
  EXPECT_EQ(out_x(), -5);  // the rejected point stays
  EXPECT_EQ(out_y(), 900);
}
