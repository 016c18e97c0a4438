// The director: the objects of its first frame, and the phase course of a
// display with and without a highlight place, paused frames included.
#include <gtest/gtest.h>

#include "guest/ranking_display/tests/display_test.h"
#include "guest/testing/pool_bounds.h"

using namespace ranking_display;

class DirectorTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    for (u32 a : {kFadeDown, kFadeUp, kDisplayBits, rankings::kTakeOnce, rankings::kMerge}) logged(a);
    auto next = std::make_shared<u32>(100);
    stub(kPoolAlloc, [next](u32) { g::r(g::V0, (*next)++); });
  }
  // Frames until the phase reaches `until` (or `limit`), with the calls of each frame.
  std::vector<std::vector<logged_call>> frames;
  std::vector<logged_call> log_of_frame(int f, u32 addr) {
    std::vector<logged_call> v;
    for (const auto& c : frames[size_t(f)])
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  void run_frames(int count, std::function<void(int)> before = nullptr) {
    for (int f = 1; f <= count; ++f) {
      if (before) before(f);
      log.clear();
      ASSERT_TRUE(frame_of(kDirector));
      frames.push_back(log);
    }
  }
};

TEST_F(DirectorTest, FirstFrameCreatesModelScrollAndTwentyRows) {
  fill(record(100), 22 * kRecordSize, 0x99);
  ASSERT_TRUE(frame_of(kDirector));
  EXPECT_EQ(peek32(record(100)), kModelObject);
  EXPECT_EQ(peek32(record(101)), kScrollObject);
  for (u32 k = 0; k < 20; ++k) {
    const u32 r = record(102 + s32(k));
    EXPECT_EQ(peek32(r), kRowObject);
    EXPECT_EQ(peek16(r + RANK_COUNT), 19 - k);
    EXPECT_EQ(peek16(r + REC_KIND), 2u);
    EXPECT_EQ(peek16(r + REC_FLAGS), 0u);
    EXPECT_EQ(peek16(r + RANK_STEP), 0u);
    EXPECT_EQ(peek16(r + REC_INDEX), 102 + k);
  }
  EXPECT_EQ(log_of(kModelDrawPrefixed), (std::vector<logged_call>{model(0x0D97, 0, 0, u32(-256))}));
  EXPECT_EQ(peek32(kCounter), 1u);
  EXPECT_EQ(peek32(kTimer), 480u);
  EXPECT_EQ(peek16(rec + RANK_STEP), 1u);
}

TEST_F(DirectorTest, AFullPoolSkipsObjectsButCountsRowsDown) {
  auto k = std::make_shared<int>(0);
  stub(kPoolAlloc, [k](u32) {
    const int i = (*k)++;
    g::r(g::V0, i == 1 || i == 5 ? 0xFFFFFFFFu : u32(200 + i));
  });
  fill(record(-1), kRecordSize, 0x44);
  ASSERT_TRUE(frame_of(kDirector));
  EXPECT_EQ(peek8(record(-1)), 0x44);
  EXPECT_EQ(peek16(record(202) + RANK_COUNT), 19u);
  EXPECT_EQ(peek16(record(206) + RANK_COUNT), 15u);  // the row of n = 16 found no record
}

// The allocator's answer on both sides of the pool's end, for the model
// object and for the second row: the pool's last record is made; an answer
// past the pool, or below 0 other than -1, is a full pool and nothing is
// written there, the rows counting down all the same.
TEST_F(DirectorTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    auto k = std::make_shared<int>(0);
    stub(kPoolAlloc, [k, e](u32) {
      const int i = (*k)++;
      g::r(g::V0, i == 0 || i == 3 ? u32(s32(e.index)) : u32(200 + i));
    });
    pool_bounds::fill_past_pool();
    fill(record(399), kRecordSize, 0x44);
    fill(record(-2), kRecordSize, 0x44);
    ASSERT_TRUE(frame_of(kDirector));
    EXPECT_EQ(peek16(record(399) + REC_INDEX), e.in_pool ? 399u : 0x4444u);
    EXPECT_EQ(peek16(record(399) + RANK_COUNT), e.in_pool ? 18u : 0x4444u);
    EXPECT_EQ(peek32(record(-2)), 0x44444444u);
    for (u32 o = 0; o < kRecordSize; o += 4) ASSERT_EQ(peek32(record(400) + o), 0x01010101u);
    EXPECT_EQ(peek16(record(202) + RANK_COUNT), 19u);
    EXPECT_EQ(peek16(record(204) + RANK_COUNT), 17u);
    TearDown();
  }
}

TEST_F(DirectorTest, WithoutAHighlightItMergesFadesInShowsAndFadesOut) {
  poke8(kPeerBlock, 2);
  run_frames(10);
  for (int f = 0; f < 10; ++f) {
    EXPECT_EQ(log_of_frame(f, rankings::kTakeOnce),
              (std::vector<logged_call>{{rankings::kTakeOnce, {kPeerPacked, 0, 0, 0}}}));
    EXPECT_EQ(log_of_frame(f, rankings::kMerge).size(), 1u);
  }
  EXPECT_EQ(log_of_frame(9, kFadeDown), (std::vector<logged_call>{{kFadeDown, {0x02000000u, 20, 0, 0}}}));
  EXPECT_EQ(log_of_frame(9, kDisplayBits), (std::vector<logged_call>{{kDisplayBits, {1, 1, 0, 0}}}));
  EXPECT_EQ(peek32(kPhase), 2u);
  EXPECT_EQ(peek32(kTimer), 480u);
  int fade_out_at = 0, ended_at = 0;
  for (int f = 1; f <= 481 && !ended_at; ++f) {
    if (f == 100) {  // a paused frame stands still
      poke16(kPause, 1);
      ASSERT_TRUE(frame_of(kDirector));
      poke16(kPause, 0);
    }
    log.clear();
    ASSERT_TRUE(frame_of(kDirector));
    if (!log_of(kFadeUp).empty()) {
      fade_out_at = f;
      EXPECT_EQ(log_of(kFadeUp)[0].a, (std::vector<u32>{0x02000000u, 60, 0, 0}));
    }
    if (peek32(kPhase) == 3) ended_at = f;
    EXPECT_TRUE(log_of(rankings::kMerge).empty());
  }
  EXPECT_EQ(fade_out_at, 419);
  EXPECT_EQ(ended_at, 480);
  EXPECT_EQ(peek32(kCounter), 10u + 480u);
}

TEST_F(DirectorTest, MergeOnlyWhileThePeerStateIsOneOrTwo) {
  for (u8 s : {0, 1, 2, 3, 255}) {
    poke16(rec + RANK_STEP, 1);
    poke32(kPhase, 0);
    poke32(kCounter, 0);
    poke8(kPeerBlock, s);
    log.clear();
    ASSERT_TRUE(frame_of(kDirector));
    EXPECT_EQ(log_of(rankings::kMerge).size(), s == 1 || s == 2 ? 1u : 0u) << int(s);
  }
}

TEST_F(DirectorTest, WithAHighlightItFadesInAtFrameThreeAndRollsAtThirty) {
  poke32(kHighlight, 7);
  poke8(kPeerBlock, 1);
  run_frames(30, [this](int f) {
    poke16(kPause, f == 3 ? 1 : 0);  // frame 3 paused: the count stays 2 ...
  });
  // ... so the fade starts on the fourth call, and every call with the count at 3 repeats it.
  int fades = 0;
  for (const auto& fr : frames)
    for (const auto& c : fr) fades += c.addr == kFadeDown;
  EXPECT_EQ(fades, 1);
  EXPECT_EQ(log_of_frame(3, kFadeDown), (std::vector<logged_call>{{kFadeDown, {0x02000000u, 16, 0, 0}}}));
  EXPECT_EQ(peek32(kPhase), 0u);
  log.clear();
  ASSERT_TRUE(frame_of(kDirector));
  EXPECT_EQ(peek32(kPhase), 1u);
  EXPECT_TRUE(log_of(rankings::kMerge).empty());
  const u32 timer = peek32(kTimer);
  ASSERT_TRUE(frame_of(kDirector));
  EXPECT_EQ(peek32(kTimer), timer);  // phase 1: the scroll object moves on, not the director
}
