// The track-driven part with movement sound: the model routine on every
// call, then the four gates of the sound in their order.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/testing/routine_test.h"

using namespace object_parts;

namespace {

// Checks that the routine first calls the model routine with its own two arguments and then
// decides whether to request the movement sound. The sound needs a root whose frame state is not
// 0, no pause, a nonzero track state and a model of at least 128. SetUp meets all four, so a case
// that breaks one shows that gate alone.
const u32 kPart = pool_record(71), kRoot = pool_record(70);

class TrackSoundPartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kPartPoseChosen);
    stub(kMovementSound);
    poke16(kPart + PART_OWNER, 70);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    poke16(kPart + PART_TRACK_STATE, 0xFFFF);
    poke16(kPart + PART_MODEL, 128);
  }
};

TEST_F(TrackSoundPartTest, SoundOnlyWhenPosedUnpausedTrackedAndDrawn) {
  struct scase {
    const char* what;
    s16 mode, pause, format, model;
    bool sound;
  };
  // The second passing case has other nonzero values for the frame state and track state, so
  // neither gate is tied to 2 or -1.
  const scase cases[] = {
      {"all pass", 2, 0, -1, 128, true},         {"pose mode 1", 1, 0, 0x7E00, 0x7FFF, true},
      {"rest pose", 0, 0, -1, 128, false},       {"paused", 2, 1, -1, 128, false},
      {"no track", 2, 0, 0, 128, false},         {"model 127", 2, 0, -1, 127, false},
      {"negative model", 2, 0, -1, -128, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.mode));
    poke16(prog::kPause, u16(c.pause));
    poke16(kPart + PART_TRACK_STATE, u16(c.format));
    poke16(kPart + PART_MODEL, u16(c.model));
    g::r(g::A0, kPart);
    g::r(g::A1, 0x1111);
    g::r(g::S0, 0x77);
    ASSERT_TRUE(run(kTrackSoundPart));
    ASSERT_EQ(count(kPartPoseChosen), 1) << c.what;
    EXPECT_EQ(calls_of(kPartPoseChosen)[0].a[0], kPart);
    EXPECT_EQ(calls_of(kPartPoseChosen)[0].a[1], 0x1111u);
    const auto s = calls_of(kMovementSound);
    ASSERT_EQ(s.size(), c.sound ? 1u : 0u) << c.what;
    if (c.sound) {
      // The sound gets the address of the root's block but the part's own position.
      EXPECT_EQ(s[0].a[0], kRoot + REC_BLOCK);
      EXPECT_EQ(s[0].a[1], kPart + PART_POS);
    }
    EXPECT_EQ(g::r(g::S0), 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TrackSoundPartTest, RootIsReadAfterTheModelRoutine) {
  // The model routine re-points the part at another root whose pose mode is 0.
  stub(kPartPoseChosen, [](u32) { g::wr16(kPart + PART_OWNER, 72); });
  g::r(g::A0, kPart);
  ASSERT_TRUE(run(kTrackSoundPart));
  // Root 70 still has frame state 2 and the other gates pass, so a root looked up before the model
  // routine would have given one sound.
  EXPECT_EQ(count(kMovementSound), 0);
}

}  // namespace
