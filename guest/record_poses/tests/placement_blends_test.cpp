// The blend between two placement entries: the start routine's copy of the
// command, and the per-frame twins handing both entries and the command pose
// to their blend routine.
#include <gtest/gtest.h>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

// The command object whose nine words the start test fills; only that test links it to the record.
constexpr u32 kCmd = 0x80200000u;

class PlacementBlendsTest : public PoseTest {
 protected:
  // One blend call: four register arguments and six from the stack. The poses of both entries are
  // copied during the call, as the pointers lead to memory that need not last beyond it. Stack
  // slots 2 and 3 point to the second entry's position and angles.
  struct blend_call {
    u32 a[4];
    u32 stack[6];
    std::array<s32, 3> pos_a, pos_b;
    std::array<s16, 3> ang_a, ang_b;
  };
  std::vector<blend_call> blends;

  void SetUp() override {
    PoseTest::SetUp();
    blends.clear();
    stub(kEntryCopy, [](u32) {
      const u32 e = kPlacements + 16 * g::r(g::A0);
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A1) + 4 * i, g::rd32(e + 4 * i));
      g::wr16(g::r(g::A2), 0);
      g::wr16(g::r(g::A2) + 2, g::rd16(e + 14));
      g::wr16(g::r(g::A2) + 4, 0);
    });
    // Both blend routines share this recorder, so the list alone doesn't tell which one ran; the
    // test checks that with count().
    for (u32 b : {kBlendGrowing, kBlendEased})
      stub(b, [this](u32) {
        blend_call c;
        for (int i = 0; i < 4; ++i) c.a[i] = g::r(g::A0 + i);
        for (u32 i = 0; i < 6; ++i) c.stack[i] = peek32(g::r(g::SP) + 16 + 4 * i);
        c.pos_a = words(c.a[2]);
        c.ang_a = halves(c.a[3]);
        c.pos_b = words(c.stack[2]);
        c.ang_b = halves(c.stack[3]);
        blends.push_back(c);
      });
    // A link value of 0 keeps a link-driven counter where it is.
    stub_ret(kLinkAge, 0);
  }
};

}  // namespace

// Words 1 and 2 give the entry indices and words 6 to 8 the angles, each from the low half only,
// so 0xFFFF0003 is stored as 3. Words 3 to 5 are the position, and word 0 is a filler that no
// checked field takes.
TEST_F(PlacementBlendsTest, StartCopiesTheCommand) {
  poke32(kRec + PR_IDLE_OBJECT, kCmd);
  const u32 cmd[9] = {0x11111111u, 0xFFFF0003u, 0x00010004u, 0xFF800000u, 5,
                      0x7FFFFFFFu, 0x12348000u, 0xFFFF0001u, 0x7FFF};
  for (u32 i = 0; i < 9; ++i) poke32(kCmd + 4 * i, cmd[i]);
  poke32(kRec + PR_STATE, 1);
  // This marker sits just behind the second index at 0x1C2 and catches a copy that runs too far.
  poke16(kRec + 0x1C4, 0x5A5A);
  g::r(g::A0, kRec);
  EXPECT_EQ(spent(kBlendStart), cost(31));
  EXPECT_EQ(peek32(kRec + PR_STATE), 1u | kStateCommandBit);
  EXPECT_EQ(peek16(kRec + PR_MODE), 2u);
  // The command's position is kept as full 32-bit words, without the 24-bit reduction that
  // placement entries get.
  EXPECT_EQ(words(kRec + 0x1AC), (std::array<s32, 3>{s32(0xFF800000u), 5, 0x7FFFFFFF}));
  EXPECT_EQ(halves(kRec + 0x1B8), (std::array<s16, 3>{s16(0x8000), 1, 0x7FFF}));
  EXPECT_EQ(peek16(kRec + 0x1C0), 3u);
  EXPECT_EQ(peek16(kRec + 0x1C2), 4u);
  EXPECT_EQ(peek16(kRec + 0x1C4), 0x5A5Au);
}

// The twins differ in the blend routine they call; the checks on arguments, flags, state and mode
// are shared by both rows.
TEST_F(PlacementBlendsTest, FrameTwinsHandBothEntriesToTheirBlend) {
  struct row {
    u32 routine, blend;
    u32 flags, counter_out;
  };
  const row rows[] = {
      {kBlendGrowingPose, kBlendGrowing, 0, 0x500},
      {kBlendEasedPose, kBlendEased, kLinkDrivenBit, 0x400},  // link down: the counter stays
  };
  for (const row& r : rows) {
    SetUp();
    // The coordinates cover both signs and stray top bytes: 0x00FFFFFF must reach the blend as -1,
    // and 0x80000010 as 16.
    poke32(kPlacements + 16 * 3, 0x00FFFFFFu);      // -1
    poke32(kPlacements + 16 * 3 + 4, 0x80000010u);  // 16
    poke32(kPlacements + 16 * 3 + 8, 0x00800000u);  // -0x800000
    poke32(kPlacements + 16 * 3 + 12, 0x0001C000u);
    poke32(kPlacements + 16 * 9, 0x007FFFFFu);
    poke32(kPlacements + 16 * 9 + 4, 0);
    poke32(kPlacements + 16 * 9 + 8, 0x12000001u);
    poke32(kPlacements + 16 * 9 + 12, 0x2000u);
    // The indices go straight into the fields the start routine fills, so this test doesn't depend
    // on it.
    poke16(kRec + 0x1C0, 3);
    poke16(kRec + 0x1C2, 9);
    // A frame with its top bit set shows that the halfword is sign-extended on its way into a0,
    // giving 0xFFFF8001.
    poke16(kRec + PR_TRACK_POS, 0x8001);
    poke32(kRec + PR_CMD_COUNTER, 0x400);
    poke32(kRec + PR_STATE, kStateEndBit);
    poke32(kRec + PR_FLAGS, r.flags);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(r.routine));
    ASSERT_EQ(blends.size(), 1u);
    const blend_call& c = blends[0];
    EXPECT_EQ(count(r.blend), 1);
    EXPECT_EQ(c.a[0], 0xFFFF8001u);
    EXPECT_EQ(c.a[1], kRec + PR_TRACK);
    // The entry-copy stub hands over raw words, so these signed values prove that the twin
    // converts them before calling the blend.
    EXPECT_EQ(c.pos_a, (std::array<s32, 3>{-1, 16, -0x800000}));
    EXPECT_EQ(c.ang_a, (std::array<s16, 3>{0, s16(0xC000), 0}));
    EXPECT_EQ(c.pos_b, (std::array<s32, 3>{0x7FFFFF, 0, 1}));
    EXPECT_EQ(c.ang_b, (std::array<s16, 3>{0, 0x2000, 0}));
    // The command pose is passed by its address inside the record, not as a copy.
    EXPECT_EQ(c.stack[0], kRec + 0x1AC);
    EXPECT_EQ(c.stack[1], kRec + 0x1B8);
    EXPECT_EQ(c.stack[4], kRec + PR_POS);
    EXPECT_EQ(c.stack[5], kRec + PR_ANGLES);
    // From 0x400 the free-running row adds one frame of 0x100, while the link-driven row adds 0 x
    // 0x100.
    EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), r.counter_out);
    EXPECT_EQ(peek32(kRec + PR_FLAGS), r.flags | kAtEndBit);
    EXPECT_EQ(peek32(kRec + PR_STATE), kStateEndBit | kStateCommandBit);
    EXPECT_EQ(peek16(kRec + PR_MODE), 2u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
