// The beam part handlers: the first frame's set-up before the beam routine
// runs, nothing written on later frames, and each side's muzzle distance
// and activation bit.
#include "guest/beam_parts/beam_parts.h"
#include "guest/testing/routine_test.h"

using namespace beam_parts;

namespace {

const u32 kRec = object_pool::record(70);

class BeamHandlersTest : public GuestRoutineTest {};

}  // namespace

TEST_F(BeamHandlersTest, SetUpAndCall) {
  struct Case {
    u32 routine;
    s32 z, muzzle;
    u32 word;
    u32 flag;
  } cases[] = {
      {0x800F8530u, 9856, 4417, 0x80000000u, 1},
      {0x800F85A0u, -9856, -4417, 0x80000000u, 0},  // the same word: bit 30 clear
      {0x800F8530u, 9856, 4417, 0x7FFFFFFFu, 0},
      {0x800F85A0u, -9856, -4417, 0x40000000u, 1},
      {0x800F85A0u, -9856, -4417, 0xC0000000u, 1},
  };
  for (const auto& c : cases) {
    for (bool started : {false, true}) {
      SetUp();
      u16 seen_code = 0, seen_level = 0xAAAA;
      stub(kBeamPart, [&](u32) {
        seen_code = g::rd16(kRec + PART_TARGET_KEY);
        seen_level = g::rd16(kRec + BEAM_LEVEL);
      });
      poke32(kStateFields, c.word);
      poke16(kRec + BEAM_STARTED, started ? 1 : 0);
      for (u32 off = PART_ANGLES; off < PART_ANGLES + 6; off += 2) poke16(kRec + off, 0x1111);
      poke32(kRec + PART_OFFSET + 4, 5);
      poke32(kRec + PART_OFFSET + 8, 6);
      poke16(kRec + BEAM_SPIN, 0x222);
      poke16(kRec + BEAM_LEVEL, 0x333);
      poke16(kRec + BEAM_COUNTDOWN, 0x444);
      poke16(kRec + PART_TARGET_KEY, 7);
      g::r(g::A0, kRec);
      g::r(g::S0, 0x5050);
      EXPECT_EQ(spent(c.routine), cost(started                    ? c.routine == 0x800F8530u ? 14 : 15
                                       : c.routine == 0x800F8530u ? 28
                                                                  : 29,
                                       1));
      const auto call = calls_of(kBeamPart);
      ASSERT_EQ(call.size(), 1u);
      EXPECT_EQ(call[0].a[0], kRec);
      EXPECT_EQ(call[0].a[1], u32(c.muzzle));
      EXPECT_EQ(call[0].a[2], c.flag) << std::hex << c.routine << " " << c.word;
      EXPECT_EQ(peek16(kRec + BEAM_STARTED), 1u);
      EXPECT_EQ(seen_code, started ? 7u : 0xFF01u);
      EXPECT_EQ(seen_level, started ? 0x333u : 0u);
      EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), started ? 5 : -12160);
      EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 8)), started ? 6 : c.z);
      for (u32 off = PART_ANGLES; off < PART_ANGLES + 6; off += 2)
        EXPECT_EQ(peek16(kRec + off), started ? 0x1111u : 0u);
      EXPECT_EQ(peek16(kRec + BEAM_SPIN), started ? 0x222u : 0u);
      EXPECT_EQ(peek16(kRec + BEAM_COUNTDOWN), started ? 0x444u : 0u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// Into the beam part itself, on a record whose root index names no pool
// record (the beam part leaves after its links): the check holds the
// handler's words on each side of its call, on the first frame and later.
TEST_F(BeamHandlersTest, IntoTheBeamPart) {
  for (const u32 routine : {0x800F8530u, 0x800F85A0u}) {
    for (const bool started : {false, true}) {
      SetUp();
      poke16(kRec + BEAM_STARTED, started ? 1 : 0);
      poke16(kRec + PART_OWNER, u16(-1));
      poke16(kRec + PART_TARGET_KEY, 7);
      g::r(g::A0, kRec);
      ASSERT_TRUE(run(routine)) << std::hex << routine;
      EXPECT_EQ(peek16(kRec + BEAM_STARTED), 1u);
      EXPECT_EQ(peek16(kRec + PART_TARGET_KEY), started ? 7u : 0xFF01u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}
