// The timed model scene: which models go out on which frame (the sliding
// start, the full scene, the empty tail), the sound and fade events on their
// frames, the count that stops at 216 and stands still while paused.
#include <gtest/gtest.h>

#include "guest/screens/tests/screen_test.h"

using namespace screens;

namespace {

constexpr u32 kScene = 0x80009F78u;

// One draw request as the packet builder receives it: four register arguments, then three angles
// and a last word from the stack.
struct model_call {
  u32 model, x, y, z, angles[3], extra;
  bool operator==(const model_call& o) const {
    return model == o.model && x == o.x && y == o.y && z == o.z && angles[0] == o.angles[0] &&
           angles[1] == o.angles[1] && angles[2] == o.angles[2] && extra == o.extra;
  }
};
// gtest prints models through this in hex. The angles take part in the comparison but not in the
// printed text.
std::ostream& operator<<(std::ostream& os, const model_call& m) {
  return os << std::hex << "{" << m.model << " " << m.x << " " << m.y << " " << m.z << " " << m.extra << "}";
}

class ModelSceneTest : public ScreenTest {
 protected:
  std::vector<model_call> models;
  std::vector<u32> position;  // the sound's position record at the call

  void SetUp() override {
    ScreenTest::SetUp();
    models.clear();
    position.clear();
    // Arguments five to eight lie on the caller's stack from sp + 16, above the 16 bytes kept for
    // the register arguments. They are read during the call, while that frame is still live.
    stub(kModelDrawPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      models.push_back({g::r(g::A0),
                        g::r(g::A1),
                        g::r(g::A2),
                        g::r(g::A3),
                        {peek32(sp + 16), peek32(sp + 20), peek32(sp + 24)},
                        peek32(sp + 28)});
    });
    // The position record lies in the scene routine's own stack frame, so its three words are
    // copied here, before the routine returns.
    record(kSoundRequest, [this](u32) {
      const u32 a1 = g::r(g::A1);
      position = {peek32(a1), peek32(a1 + 4), peek32(a1 + 8)};
    });
    record(kFadeUp);
    record(kFadeDown);
    record(kFadeStop);
    for (u32 i = 0; i < 44; ++i) {
      const u32 e = kSceneModels + 16 * i;
      // This halfword must not reach a draw call: entry() expects the model number from offset 2
      // alone.
      poke16(e, 0xDEAD);
      poke16(e + 2, u16(0x100 + i));
      poke32(e + 4, 1000 * i);
      poke32(e + 8, u32(-s32(i)));
      // Entry 2 has the top bit set, which shows that the last halfword is sign-extended: 0x8001
      // goes out as 0xFFFF8001.
      poke16(e + 14, u16(i == 2 ? 0x8001 : 0x40 + i));
    }
  }
  // The draw expected for table entry i, with its x moved by shift; z and the angles are the same
  // for all entries.
  model_call entry(u32 i, s32 shift = 0) {
    return {0x100 + i, 1000 * i + u32(shift), u32(-s32(i)), 0x00FE4000u, {0, 0, 0}, i == 2 ? 0xFFFF8001u : 0x40 + i};
  }
  std::vector<model_call> backdrop() {
    return {{0x0D9E, 0, 0x3800, 0x00FE8000u, {0, 0, 0}, 0x7FFF},
            {0x0D9E, 0, u32(-0x3800), 0x00FE8000u, {0, 0, 0}, 0x7FFF}};
  }
  // Setting the count directly lets a test run a single frame without playing those before it.
  bool frame(s32 f) {
    poke32(kSceneFrame, u32(f));
    models.clear();
    recorded.clear();
    position.clear();
    return run(kScene);
  }
};

}  // namespace

TEST_F(ModelSceneTest, TheFirstFramesSlideSixModelsIntoPlace) {
  struct Case {
    // The offset d is 2400 for each frame left before frame 15: 15 * 2400 = 36000 at frame 0, 2400
    // at frame 14, then 0.
    s32 f, d;
  } cases[] = {{0, 36000}, {14, 2400}, {15, 0}, {24, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(frame(c.f));
    auto want = backdrop();
    // Entries 0 to 2 start at a lower x and entries 3 to 5 at a higher one, so the two groups
    // close in from opposite sides.
    for (u32 i = 0; i < 6; ++i) want.push_back(entry(i, i < 3 ? -c.d : c.d));
    EXPECT_EQ(models, want) << c.f;
    EXPECT_EQ(s32(peek32(kSceneFrame)), c.f + 1);
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(ModelSceneTest, EventsFireOnTheirFrames) {
  // The model counts include the two backdrop models: 8 is 2 + 6 sliding ones, 46 is 2 + 44 for
  // the full scene, and 2 is the backdrop alone. The full scene starts at frame 25 and its last
  // frame is 209.
  struct Case {
    s32 f;
    std::vector<call5_record> events;
    size_t models;
  } cases[] = {
      {15, {{kSoundRequest, 0x55, kStackTop - 56 + 32, 0, 1, 0}}, 8},
      {20, {{kFadeUp, 0x00FFFFFFu, 5, 0, 0, 0}}, 8},
      {21, {}, 8},
      {25, {{kFadeDown, 0x00FFFFFFu, 30, 0, 0, 0}}, 46},
      {160, {{kFadeUp, 0, 40, 0, 0, 0}}, 46},
      {209, {}, 46},
      {210, {}, 2},
      {215, {}, 2},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(frame(c.f));
    EXPECT_EQ(models.size(), c.models) << c.f;
    ASSERT_EQ(recorded.size(), c.events.size()) << c.f;
    for (size_t i = 0; i < c.events.size(); ++i) {
      EXPECT_EQ(recorded[i].addr, c.events[i].addr) << c.f;
      EXPECT_EQ(recorded[i].a0, c.events[i].a0) << c.f;
      EXPECT_EQ(recorded[i].a1, c.events[i].a1) << c.f;
      // Only the sound request has its third and fourth arguments compared; for fades the first
      // two are enough.
      if (c.events[i].addr == kSoundRequest) {
        EXPECT_EQ(recorded[i].a2, 0u);
        EXPECT_EQ(recorded[i].a3, 1u);
      }
    }
    EXPECT_EQ(g::r(g::V0), 0u);
  }
  // The position record is the loop counter's word, 6 after six models.
  ASSERT_TRUE(frame(15));
  ASSERT_EQ(position.size(), 3u);
  EXPECT_EQ(position[0], 6u);
  // The full scene draws entries 0-43 after the two backdrop models.
  ASSERT_TRUE(frame(100));
  EXPECT_EQ(models[2], entry(0));
  EXPECT_EQ(models[45], entry(43));
}

TEST_F(ModelSceneTest, TheSceneEndsAt216AndStaysThere) {
  // Frame 300 shows that the end test also holds beyond 216: the routine returns 1, stops the fade
  // and leaves the count as it is.
  for (s32 f : {216, 300}) {
    ASSERT_TRUE(frame(f));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(models, backdrop());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].addr, kFadeStop);
    EXPECT_EQ(s32(peek32(kSceneFrame)), f);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  ASSERT_TRUE(run(0x8000A278u));
  EXPECT_EQ(recorded.back().addr, kFadeStop);
}

TEST_F(ModelSceneTest, PausedFramesRepeatTheirContentAndEvents) {
  poke16(kPause, 1);
  for (int i = 0; i < 3; ++i) {
    poke32(kSceneFrame, 20);
    recorded.clear();
    ASSERT_TRUE(run(kScene));
    // The count stays at 20 while paused, so each run meets frame 20 again and requests the same
    // fade once more.
    EXPECT_EQ(peek32(kSceneFrame), 20u);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].addr, kFadeUp);
  }
}
