// Single requests: sound 0xD2 and 0x9F at the view origin, the once-only
// sound with its flag and side test, an object's own sound, and the
// object-parameter sounds with their clamped parameter.
#include "guest/object_sounds/tests/sounds_test.h"

using namespace object_sounds;

namespace {
class SoundRequestsTest : public SoundsTest {};
}  // namespace

TEST_F(SoundRequestsTest, ViewOriginSounds) {
  position(kCameraOrigin, 1, 2, 3);
  ASSERT_TRUE(run(kViewSoundD2));
  ASSERT_TRUE(run(kViewSound9F));
  EXPECT_EQ(choices, (std::vector<u32>{0xD2, 0x9F}));
  EXPECT_EQ(requests,
            (std::vector<request>{{kSoundRequest, 0xD2, 1, 2, 3, 0, 0, 0}, {kSoundRequest, 0x9F, 1, 2, 3, 0, 0, 0}}));
  requests.clear();
  switches(1, 1, 0);
  ASSERT_TRUE(run(kViewSoundD2));
  ASSERT_TRUE(run(kViewSound9F));
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(peek32(kStackTop - 40 + 16), 1u);  // the origin still copied to the frame
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundRequestsTest, OnceOnlySoundForThisCabinetsPlayer) {
  poke32(player_record::kLocalIndex, 1);
  position(kRec + PR_OFFSET_POINT, 0x10, 0x20, 0x30);
  poke32(kRec + PR_FLAGS, 0);  // the other side's record
  poke32(kOnceFlag, 0);
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kOnceSound));
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(peek32(kOnceFlag), 0u);
  poke32(kOnceFlag, 5);
  ASSERT_TRUE(run(kOnceClear));
  EXPECT_EQ(peek32(kOnceFlag), 5u);

  poke32(kRec + PR_FLAGS, 0x80000000u);
  poke32(kOnceFlag, 0);
  ASSERT_TRUE(run(kOnceSound));
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kOnceSound));
  EXPECT_EQ(requests, (std::vector<request>{{kSoundRequest, 0xA6, 0x10, 0x20, 0x30, 0, 0, 0}}));
  EXPECT_EQ(peek32(kOnceFlag), 1u);
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kOnceClear));
  EXPECT_EQ(peek32(kOnceFlag), 0u);
  // The record switch off: no request, the flag set all the same.
  switches(1, 0, 1);
  requests.clear();
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kOnceSound));
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(peek32(kOnceFlag), 1u);
}

TEST_F(SoundRequestsTest, ObjectSoundFollowsItsFlagAndCode) {
  position(kPos, 4, 5, 6);
  struct Case {
    u16 flags;
    s16 code;
    std::vector<request> want;
    int stops;
  } cases[] = {{0x800, 0x55, {{kSoundRequest, 0x55, 4, 5, 6, 0, 0, 0}}, 0},
               {0x7FF, 0x55, {}, 0},
               {0xFFFF, -2, {{kSoundRequest, 0xFFFFFFFEu, 4, 5, 6, 0, 0, 0}}, 1}};
  for (const auto& c : cases) {
    SetUp();
    position(kPos, 4, 5, 6);
    poke16(kRec + in_block(OBJ_DRAW_FLAGS), c.flags);
    poke16(kRec + in_block(OBJECT_SOUND_CODE), u16(c.code));
    g::r(g::A0, kRec);
    g::r(g::A1, kPos);
    ASSERT_TRUE(run(kObjectSound));
    EXPECT_EQ(requests, c.want) << c.flags;
    EXPECT_EQ(count(kStopAll), c.stops);
    TearDown();
  }
}

TEST_F(SoundRequestsTest, ParameterSoundsClampTheValueWord) {
  struct Case {
    u32 routine, code;
    u32 value, param;
  } cases[] = {{kParamSound9A, 0x9A, 0x1234, 0x1234},
               {kParamSound9C, 0x9C, 0x80000005u, 0},
               {kParamSound9A, 0x9A, 0x7FFF, 0x7FFF},
               {kParamSound9C, 0x9C, 0x123456, 0x7FFF}};
  for (const auto& c : cases) {
    SetUp();
    u32 value = c.value;
    stub(kParams, [value](u32) { g::wr32(g::r(g::A0) + in_block(OBJ_MOVED), value); });
    position(kPos, 4, 5, 6);
    poke16(kRec + in_block(OBJ_DRAW_FLAGS), 0x800);
    poke16(kRec + in_block(REC_ID), 0xFFF0);
    g::r(g::A0, kRec);
    g::r(g::A1, kPos);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(calls_of(kParams)[0].a[0], kRec);
    EXPECT_EQ(calls_of(kParams)[0].a[1], kPos);
    EXPECT_EQ(requests, (std::vector<request>{{kRequestMod, c.code, 4, 5, 6, 0, 0xFFFFFFF0u, c.param}}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // Switch off: refreshed, no request; flag clear: nothing.
  SetUp();
  stub(kParams);
  switches(1, 1, 0);
  poke16(kRec + in_block(OBJ_DRAW_FLAGS), 0x800);
  g::r(g::A0, kRec);
  g::r(g::A1, kPos);
  ASSERT_TRUE(run(kParamSound9A));
  EXPECT_EQ(count(kParams), 1);
  EXPECT_TRUE(requests.empty());
  poke16(kRec + in_block(OBJ_DRAW_FLAGS), 0);
  g::r(g::A0, kRec);
  g::r(g::A1, kPos);
  ASSERT_TRUE(run(kParamSound9C));
  EXPECT_EQ(count(kParams), 1);
}

// The once-only sound on the paths whose steps run whole: the frame (2),
// the side test (7), the flag's test (3), the switch's test with the
// request (8, its call's pair among them), the flag's store (2), the exit
// (4).
TEST_F(SoundRequestsTest, TheOnceOnlySoundTakesTheWordsOfItsSteps) {
  struct Case {
    u32 flags, once;
    int words, calls;
  } cases[] = {
      {0, 0, 2 + 7 + 4, 0},                // the other side's record
      {0x80000000u, 1, 2 + 7 + 3 + 4, 0},  // the flag already set
      {0x80000000u, 0, 26, 1},             // the request: every word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    SetUp();
    poke32(player_record::kLocalIndex, 1);
    poke32(kRec + PR_FLAGS, c.flags);
    poke32(kOnceFlag, c.once);
    switches(1, 1, 1);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(kOnceSound), cost(c.words, c.calls));
    TearDown();
  }
}

// Sound 0x9F and the parameter sounds on the paths whose steps run whole.
// 0x9F: the frame (2), the switch's test (4), the two calls' pairs with the
// request's arguments between them (2 + 5 + 2), the exit (4). 0x9A and
// 0x9C: the frame (5), the flag's test (4), the parameter call's pair (2),
// the owner and the value (2), the switch's test (4), the exit (6).
TEST_F(SoundRequestsTest, TheParameterSoundsTakeTheWordsOfTheirSteps) {
  struct Case {
    u32 routine;
    u16 flags;
    s16 object;  // the set's third switch
    int words, calls;
  } cases[] = {
      {kViewSound9F, 0, 1, 19, 2},
      {kViewSound9F, 0, 0, 2 + 4 + 4, 0},
      {kParamSound9A, 0x800, 0, 5 + 4 + 2 + 2 + 4 + 6, 1},
      {kParamSound9C, 0x800, 0, 5 + 4 + 2 + 2 + 4 + 6, 1},
      {kParamSound9A, 0x7FF, 1, 5 + 4 + 6, 0},
      {kParamSound9C, 0x7FF, 1, 5 + 4 + 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.routine << " " << c.flags << " " << c.object);
    SetUp();
    stub(kParams);
    switches(1, 1, c.object);
    poke16(kRec + in_block(OBJ_DRAW_FLAGS), c.flags);
    g::r(g::A0, kRec);
    g::r(g::A1, kPos);
    EXPECT_EQ(spent(c.routine), cost(c.words, c.calls));
    TearDown();
  }
}
