// The light object's handler: the sound bit set before the body runs, the
// body, then the sound request at the world position, also on the frame the
// object ends and while paused.
#include <gtest/gtest.h>

#include "guest/light_objects/tests/light_test.h"

using namespace light_test;

namespace {

class LightHandlerTest : public LightTest {};

}  // namespace

TEST_F(LightHandlerTest, MarksRunsTheBodyThenSounds) {
  u32 seen = 0;
  stub(kLightBody, [&seen](u32) { seen = g::rd32(g::r(g::A0) + OBJ_STATE_FLAGS); });
  poke32(rec + OBJ_STATE_FLAGS, 0x00000001u);
  g::r(g::A0, rec);
  g::r(g::S0, 0xABC);
  g::r(g::S1, 0xDEF);
  EXPECT_EQ(spent(kLightHandler), cost(19, 2));
  EXPECT_EQ(seen, 0x2001u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kLightBody, kObjectSound}));
  EXPECT_EQ(calls()[0].a[0], rec);
  EXPECT_EQ(calls()[1].a[0], rec + OBJ_STATE_FLAGS);
  EXPECT_EQ(calls()[1].a[1], rec + OBJ_WORLD_POS);
  EXPECT_EQ(g::r(g::S0), 0xABCu);
  EXPECT_EQ(g::r(g::S1), 0xDEFu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(LightHandlerTest, SoundsAlsoOnTheFrameTheObjectEndsAndWhilePaused) {
  for (const bool paused : {false, true}) {
    SetUp();
    poke16(kPause, paused ? 1 : 0);
    poke32(rec + REC_DESCRIPTOR, 1);
    poke16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    end_on_update = true;
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kLightHandler));
    EXPECT_EQ(count(kObjectSound), 1) << paused;
    EXPECT_EQ(peek16(rec + REC_FLAGS), paused ? 0 : 0x8000) << paused;
    EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS) & OBJF_HANDLER_MARK, OBJF_HANDLER_MARK);
    TearDown();
  }
}
