// The two-stage sliding parts: both instances out and back through their
// handlers and setters (the stages, the wait between them, the values),
// pause, the held and invalid states, zero steps, the release test, the
// draw limit, the initialisers, the state fields and the fixed-offset part.
#include <cmath>

#include "guest/sliding_parts/tests/sliding_parts_test.h"

using namespace sliding_test;

namespace {

constexpr u32 kStep = 0x800E8D44u;
constexpr u32 kHandler1 = 0x800E943Cu, kInit1 = 0x800E94E4u, kOut1 = 0x800E974Cu, kBack1 = 0x800E9774u;
constexpr u32 kHandler2 = 0x800E95C4u, kInit2 = 0x800E966Cu, kOut2 = 0x800E9790u, kBack2 = 0x800E97B8u;
constexpr u32 kFixedOffset = 0x800E97D4u;
constexpr u32 kState = 0x80220000u, kV1 = 0x80220002u, kV2 = 0x80220004u, kCounter = 0x80220006u;
constexpr u32 kOthers = 0xFF87FFFFu;  // every bit outside the two instances' fields

class TwoStageSlidesTest : public SlidingTest {
 protected:
  void handler(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The step with instance 1's first stage and the given second stage.
  void step(u32 step1, u32 rest2, u32 out2, u32 step2, u32 wait) {
    g::r(g::A0, kPart);
    g::r(g::A1, 1024);
    g::r(g::A2, 0);
    g::r(g::A3, step1);
    const u32 words[8] = {rest2 | 0xABCD0000u, out2, step2, wait | 0x12340000u, kState, kV1, kV2, kCounter};
    for (u32 i = 0; i < 8; ++i) poke32(kStackTop + 16 + 4 * i, words[i]);
    ASSERT_TRUE(run(kStep));
  }
  u32 field(bool one) { return (peek32(kPartCommandWord) >> (one ? 21 : 19)) & 3; }
};

// Each sliding step reads its own matrix factor: with the three set to 3, 5
// and 7 sixteen-thousandths, the rest values 1024 and 300 lie along the
// root's first and third rows, each element times 7 / 16384.
TEST_F(TwoStageSlidesTest, PlacesThroughItsOwnScale) {
  pokef(kSlideScale, 3.0f / 16384);
  pokef(kTwoWayScale, 5.0f / 16384);
  pokef(kTwoStageScale, 7.0f / 16384);
  poke16(kState, 0);
  step(u32(-51), 300, 19200, 600, 20);
  EXPECT_EQ(pos(), on_root(1024, 0, 300, 7.0f / 16384));
}

TEST_F(TwoStageSlidesTest, InstancesMoveOutAndBackStageByStage) {
  for (bool one : {true, false}) {
    SetUp();
    const u32 values = one ? kStage1Values : kStage2Values;
    const s32 sign = one ? 1 : -1;
    poke32(kPartCommandWord, kOthers);
    poke16(values, 1024);
    poke16(values + 2, 0);
    poke16(values + 4, 20);
    ASSERT_TRUE(run(one ? kOut1 : kOut2));
    std::vector<s16> v1, v2;
    for (int i = 0; i < 54; ++i) {
      EXPECT_EQ(field(one), 1u) << "step " << i + 1;
      handler(one ? kHandler1 : kHandler2);
      v1.push_back(s16(peek16(values)));
      v2.push_back(s16(peek16(values + 2)));
      // v1 along the root's first row, v2 along its third, scaled by 3.5 / 16384.
      EXPECT_EQ(pos(), on_root(v1.back(), 0, v2.back(), 3.5f / 16384)) << "step " << i + 1;
    }
    const std::vector<s16> first1{973, 914, 846, 768, 677, 572, 451, 311, 149, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(v1[i], first1[i]) << "step " << i + 1;
    EXPECT_EQ(v2[27], 0) << "step 28";
    const std::vector<s32> first2{600, 1210, 1830, 2460, 3101, 3752};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v2[28 + i], sign * first2[i]) << "step " << 29 + i;
    const std::vector<s32> last2{16638, 17515, 18406, 19200};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v2[50 + i], sign * last2[i]) << "step " << 51 + i;
    EXPECT_EQ(v1[53], 0);
    EXPECT_EQ(field(one), 2u);
    EXPECT_EQ(s16(peek16(values + 4)), -1);

    // And back: the second value first, then the wait, then the first value.
    ASSERT_TRUE(run(one ? kBack1 : kBack2));
    v1.clear();
    v2.clear();
    for (int i = 0; i < 54; ++i) {
      EXPECT_EQ(field(one), 3u) << "back step " << i + 1;
      handler(one ? kHandler1 : kHandler2);
      v1.push_back(s16(peek16(values)));
      v2.push_back(s16(peek16(values + 2)));
    }
    const std::vector<s32> back2{18600, 17990, 17370, 16740, 16099};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(v2[i], sign * back2[i]) << "back step " << i + 1;
    const std::vector<s32> end2{2562, 1685, 794, 0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v2[22 + i], sign * end2[i]) << "back step " << 23 + i;
    EXPECT_EQ(v1[43], 0) << "back step 44";
    const std::vector<s16> back1{51, 110, 178, 256, 347, 452, 573, 713, 875, 1024};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(v1[44 + i], back1[i]) << "back step " << 45 + i;
    EXPECT_EQ(field(one), 0u);
    EXPECT_EQ(peek32(kPartCommandWord) & kOthers, kOthers);
    TearDown();
  }
}

TEST_F(TwoStageSlidesTest, StatesPauseAndZeroSteps) {
  struct Case {
    const char* what;
    s16 state, pause;
    u32 step1, step2;
    s16 v1, v2, counter;  // before
    s16 e1, e2, ecounter;
    u16 estate;
  } cases[] = {
      {"paused out keeps", 1, 1, u32(-51), 600, 500, 300, 7, 500, 300, 7, 1},
      {"paused back keeps", 3, 1, u32(-51), 600, 500, 300, 7, 500, 300, 7, 3},
      {"rest forced, paused", 0, 1, u32(-51), 600, 500, 300, 7, 1024, 0, 20, 0},
      {"out forced, paused", 2, 1, u32(-51), 600, 500, 300, 7, 0, 19200, 20, 2},
      {"negative state is rest", -2, 0, u32(-51), 600, 500, 300, 7, 1024, 0, 20, 0},
      {"state 4 is rest", 4, 0, u32(-51), 600, 500, 300, 7, 1024, 0, 20, 0},
      // A first stage with zero low bits adds nothing; its direction counts as
      // rising: below its target it never arrives (the counter is reloaded),
      // at or above it it arrives at once.
      {"zero first step below", 1, 0, 0x10000u, 600, -5, 300, 7, -5, 300, 20, 1},
      {"zero first step above", 1, 0, 0x10000u, 600, 500, 300, 7, 0, 300, 6, 1},
      // At its target already it arrives at once and the wait counts.
      {"first stage arrived", 1, 0, u32(-51), 600, 0, 0, 20, 0, 0, 19, 1},
      {"wait over", 1, 0, u32(-51), 600, 0, 0, 1, 0, 600, -1, 1},
      {"zero second step", 1, 0, u32(-51), 0, 0, 300, 1, 0, 300, -1, 1},
      // Backward zero second step at or below its target arrives.
      {"zero second step back", 3, 0, u32(-51), 0, 0, 0, 1, 51, 0, -1, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kState, u16(c.state));
    poke16(kV1, u16(c.v1));
    poke16(kV2, u16(c.v2));
    poke16(kCounter, u16(c.counter));
    step(c.step1, 0, 19200, c.step2, 20);
    EXPECT_EQ(s16(peek16(kV1)), c.e1) << c.what;
    EXPECT_EQ(s16(peek16(kV2)), c.e2) << c.what;
    EXPECT_EQ(s16(peek16(kCounter)), c.ecounter) << c.what;
    EXPECT_EQ(peek16(kState), c.estate) << c.what;
    EXPECT_EQ(count(prog::kModelPacket), 1) << c.what;
    TearDown();
  }
}

TEST_F(TwoStageSlidesTest, ReleaseAndDrawLimit) {
  poke16(kRoot + object_pool::REC_FLAGS, 0x8000);
  poke16(kState, 0);
  poke16(kV1, 500);
  step(u32(-51), 0, 19200, 600, 20);
  EXPECT_EQ(g::r(g::V0), 2u);
  EXPECT_EQ(peek16(kV1), 500u);
  EXPECT_EQ(peek16(kPart + object_pool::REC_FLAGS), 0x8000u);
  EXPECT_TRUE(calls().empty());
  for (auto [model, drawn] : {std::pair{127, false}, {128, true}, {-1, false}}) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(model));
    step(u32(-51), 0, 19200, 600, 20);
    EXPECT_EQ(count(prog::kModelPacket), drawn ? 1 : 0) << model;
    EXPECT_EQ(pos(), on_root(1024, 0, 0, 3.5f / 16384)) << model;
    TearDown();
  }
}

TEST_F(TwoStageSlidesTest, InitialisersPutTheirInstanceAtRest) {
  for (bool one : {true, false}) {
    SetUp();
    const u32 values = one ? kStage1Values : kStage2Values, other = one ? kStage2Values : kStage1Values;
    poke32(kPartCommandWord, 0xFFFFFFFFu);
    for (u32 i = 0; i < 3; ++i) {
      poke16(values + 2 * i, 0x7777);
      poke16(other + 2 * i, 0x7777);
    }
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(one ? kInit1 : kInit2));
    EXPECT_EQ(peek32(kPartCommandWord), one ? 0xFF9FFFFFu : 0xFFE7FFFFu);
    EXPECT_EQ(peek16(values), 1024u);
    EXPECT_EQ(peek16(values + 2), 0u);
    EXPECT_EQ(peek16(values + 4), 20u);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(other + 2 * i), 0x7777u);
    EXPECT_EQ(peek32(kPart + object_pool::REC_HANDLER), one ? kHandler1 : kHandler2);
    EXPECT_EQ(pos(), on_root(1024, 0, 0, 3.5f / 16384));
    EXPECT_EQ(count(prog::kModelPacket), 1);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TwoStageSlidesTest, SettersWriteOnlyTheirField) {
  struct Case {
    u32 routine, mask, field;
  } cases[] = {{kOut1, 0x00600000u, 0x00200000u},
               {kBack1, 0x00600000u, 0x00600000u},
               {kOut2, 0x00180000u, 0x00080000u},
               {kBack2, 0x00180000u, 0x00180000u}};
  for (const Case& c : cases) {
    for (u32 before : {0u, 0x55555555u, 0xAAAAAAAAu, 0xFFFFFFFFu}) {
      SetUp();
      poke32(kPartCommandWord, before);
      ASSERT_TRUE(run(c.routine));
      EXPECT_EQ(peek32(kPartCommandWord), (before & ~c.mask) | c.field) << std::hex << c.routine << " " << before;
      TearDown();
    }
  }
}

TEST_F(TwoStageSlidesTest, FixedOffsetPartSetsItsOffsetThenTheAttachedStep) {
  u32 offsets[3] = {}, angles[3] = {};
  stub(kAttachedPartStep, [&](u32) {
    for (u32 i = 0; i < 3; ++i) {
      offsets[i] = g::rd32(g::r(g::A0) + PART_OFFSET + 4 * i);
      angles[i] = g::rd16(g::r(g::A0) + PART_ANGLES + 2 * i);
    }
  });
  for (u32 i = 0; i < 3; ++i) {
    poke32(kPart + PART_OFFSET + 4 * i, 0x11111111u);
    poke16(kPart + PART_ANGLES + 2 * i, 0x2222);
  }
  handler(kFixedOffset);
  ASSERT_EQ(count(kAttachedPartStep), 1);
  EXPECT_EQ(calls()[0].a[0], kPart);
  EXPECT_EQ(offsets[0], 0xFFFFCA80u);
  EXPECT_EQ(offsets[1], 0x0000B680u);
  EXPECT_EQ(offsets[2], 0u);
  for (u32 a : angles) EXPECT_EQ(a, 0u);
}

// The handlers (42 instructions), initialisers (56) and the fixed-offset
// part (15) run straight through their ranges with their one call.
TEST_F(TwoStageSlidesTest, HandlersInitialisersAndFixedPartRunTheirWholeRange) {
  const struct {
    u32 routine, callee;
    s32 words;
  } rows[] = {{kHandler1, kStep, 42},
              {kInit1, kStep, 56},
              {kHandler2, kStep, 42},
              {kInit2, kStep, 56},
              {kFixedOffset, kAttachedPartStep, 15}};
  for (const auto& r : rows) {
    SetUp();
    stub(r.callee);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(r.routine), cost(r.words, 1)) << std::hex << r.routine;
    TearDown();
  }
}

}  // namespace
