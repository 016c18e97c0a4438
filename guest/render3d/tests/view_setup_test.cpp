// View, projection and light set-up: the view rotation's three builder
// calls and its chip packet, the view origin, the projection block with its
// single-precision scale, the light matrix and set-up parameters, and the
// brightness wrapper; a selector outside the builder tables.
#include <gtest/gtest.h>

#include "guest/render3d/render3d.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace render3d;

namespace {

constexpr u32 kBuilder = 0x80500000u;  // builder s of table A at +0x100 s, of table B at +0x1000 + 0x100 s
constexpr u32 kCommit = 0x8000327Cu;

// A builder that writes the identity matrix at a3 and returns a3.
void identity(u32) {
  const u32 out = g::r(g::A3);
  for (u32 i = 0; i < 9; ++i) g::wr16(out + 2 * i, (i % 4 == 0) ? 0x4000 : 0);
  g::r(g::V0, out);
}

class ViewSetupTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 s = 0; s < 6; ++s) {
      poke32(kBuildersA + 4 * s, kBuilder + 0x100 * s);
      poke32(kBuildersB + 4 * s, kBuilder + 0x1000 + 0x100 * s);
      stub(kBuilder + 0x100 * s, identity);
      stub(kBuilder + 0x1000 + 0x100 * s, identity);
    }
    stub(kCommit);
  }
  void args(u32 a0, u32 a1, u32 a2, u32 a3) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
  }
  void stack_args(u32 fifth, u32 sixth) {
    poke32(kStackTop + 16, fifth);
    poke32(kStackTop + 20, sixth);
  }
  // The constants the program's small data holds for one routine.
  void constants(u32 at, float c0, float c1, float c2) {
    pokef(at, c0);
    pokef(at + 4, c1);
    pokef(at + 8, c2);
  }
};

}  // namespace

TEST_F(ViewSetupTest, ViewRotationBuildsThreeMatricesAndQueuesTheChipMatrix) {
  struct Case {
    s16 mode;
    u32 packet_at;
  } cases[] = {{1, kQueueStart + 64}, {0, kScratchPacket}, {2, kScratchPacket}};
  for (const auto& c : cases) {
    SetUp();
    // Builder 4 of table A writes fixture::kFrameA, of table B kFrameB: no
    // zero, no 0x4000 and no element equal to its mirror.
    const auto full = [](const fixture::q14_matrix& m) {
      return [m](u32) {
        for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(m[i]));
        g::r(g::V0, g::r(g::A3));
      };
    };
    stub(kBuilder + 0x400, full(fixture::kFrameA));
    stub(kBuilder + 0x1400, full(fixture::kFrameB));
    poke16(kQueueMode, u16(c.mode));
    poke32(kWritePointer, kQueueStart + 64);
    args(0x00010123u, 0x1234, 0xFFFF9000u, 4);  // only the low halves count
    ASSERT_TRUE(run(0x80003F04u));
    EXPECT_EQ(peek16(kViewAngles + 0), 0x0123u);
    EXPECT_EQ(peek16(kViewAngles + 2), 0x1234u);
    EXPECT_EQ(peek16(kViewAngles + 4), 0x9000u);
    EXPECT_EQ(peek16(kViewAngles + 6), 4u);

    ASSERT_EQ(calls().size(), 4u);
    // Table A (x, y, z); table B (-x, -y, -z); table A (-x, -y, z): 16-bit
    // angles, sign-extended.
    const u32 sp = calls()[2].a[3];
    const guest_call_record want[3] = {
        {kBuilder + 0x400, {0x0123, 0x1234, 0xFFFF9000u, kViewMatrix}, 0},
        {kBuilder + 0x1400, {0xFFFFFEDDu, 0xFFFFEDCCu, 0x7000, kCameraMatrix}, 0},
        {kBuilder + 0x400, {0xFFFFFEDDu, 0xFFFFEDCCu, 0xFFFF9000u, sp}, 0},
    };
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(calls()[i].addr, want[i].addr) << i;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(calls()[i].a[k], want[i].a[k]) << i << " " << k;
    }
    EXPECT_LT(sp, kStackTop);  // the chip matrix is built in the routine's frame
    EXPECT_EQ(calls()[3].addr, kCommit);
    EXPECT_EQ(calls()[3].a[0], c.packet_at + 22);
    // kFrameA with its third column (elements 2, 5 and 8) negated.
    const s16 packet[11] = {0x004A, 0x0054, 9001, -3001, -5003, 2003, 11003, 7001, -4001, 6007, -13001};
    for (u32 i = 0; i < 11; ++i) EXPECT_EQ(peek16(c.packet_at + 2 * i), u16(packet[i])) << i;
    for (u32 i = 0; i < 9; ++i) {
      EXPECT_EQ(s16(peek16(kViewMatrix + 2 * i)), fixture::kFrameA[i]) << i;
      EXPECT_EQ(s16(peek16(kCameraMatrix + 2 * i)), fixture::kFrameB[i]) << i;
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ViewSetupTest, ViewOriginAndBlockHalfwords) {
  args(0xFFFFFF00u, 7, 0x80000000u, 0);
  ASSERT_TRUE(run(0x800040C4u));
  EXPECT_EQ(peek32(kCameraOrigin), 0xFFFFFF00u);
  EXPECT_EQ(peek32(kCameraOrigin + 4), 7u);
  EXPECT_EQ(peek32(kCameraOrigin + 8), 0x80000000u);

  args(0x11111, 0x22222, 0x33333, 0);
  ASSERT_TRUE(run(0x800041A0u));
  EXPECT_EQ(peek16(kParamBlock + 14), 0x1111u);
  EXPECT_EQ(peek16(kParamBlock + 16), 0x2222u);
  EXPECT_EQ(peek16(kParamBlock + 18), 0x3333u);
  EXPECT_EQ(peek16(kParamMark), 2u);
}

TEST_F(ViewSetupTest, ProjectionScaleIsDividedMultipliedDividedInSinglePrecision) {
  constants(0x802BF830u, 2.0f, 3.0f, 4.0f);
  constants(0x802BF83Cu, 8.0f, 5.0f, 3.0f);
  constants(0x802BF848u, 3.0f, 2.0f, 7.0f);
  args(1440, 0x12345, 240, u32(-700));
  stack_args(0xABCD0011u, 0x00000022u);
  ASSERT_TRUE(run(0x800040D8u));
  EXPECT_EQ(peekf(kParamBlock), 540.0f);  // ((1440 / 2) * 3) / 4
  EXPECT_EQ(peek16(kParamBlock + 4), 0x2345u);
  EXPECT_EQ(peek16(kParamBlock + 6), 240u);
  EXPECT_EQ(peek16(kParamBlock + 8), u16(-700));
  EXPECT_EQ(peek16(kParamBlock + 10), 0x0011u);
  EXPECT_EQ(peek16(kParamBlock + 12), 0x0022u);
  EXPECT_EQ(peek16(kParamMark), 2u);

  // The scale alone, then back as an integer: truncated ((a0 / 8) * 5 / 3) * 3 * 2 / 7.
  poke16(kParamMark, 0);
  args(u32(-100), 0, 0, 0);
  ASSERT_TRUE(run(0x80004134u));
  EXPECT_EQ(peekf(kParamBlock), ((-100.0f / 8.0f) * 5.0f) / 3.0f);
  EXPECT_EQ(peek16(kParamMark), 2u);
  ASSERT_TRUE(run(0x80004174u));
  EXPECT_EQ(s32(g::r(g::V0)), s32(((((-100.0f / 8.0f) * 5.0f) / 3.0f) * 3.0f * 2.0f) / 7.0f));
}

TEST_F(ViewSetupTest, LightMatrixAndSetUpParameters) {
  struct Case {
    u32 a0;
    u32 sixth;
    u16 first, second;
  } cases[] = {
      {0x0A00, 0x00C0, 0x0050, 0x0003},
      {0xFFFB, 0x00C0, 0x0000, 0x0003},  // negative as 16 bits: 0
      {0x0010, 0x8000, 0x0000, 0x0000},
      {0xFFFF, 0xFFFF, 0x0000, 0x0000},  // -1: shifted it would stay -1
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kParamMark, 1);
    pokef(kParamBlock, 9.0f);
    args(c.a0, 0x0100, 0xFFFF, 0x8000);
    stack_args(0x00070002u, c.sixth);  // selector 2 in the low half
    ASSERT_TRUE(run(0x80004224u));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].addr, kBuilder + 0x1200);  // table B, entry 2
    EXPECT_EQ(calls()[0].a[0], 0xFFFFFF00u);
    EXPECT_EQ(calls()[0].a[1], 1u);
    EXPECT_EQ(calls()[0].a[2], 0xFFFF8000u);
    EXPECT_EQ(calls()[0].a[3], kLightMatrix);
    EXPECT_EQ(peek16(kLightLength), 0x4000u);
    EXPECT_EQ(peek16(kSetupParam1), c.first) << std::hex << c.a0;
    EXPECT_EQ(peek16(kSetupParam2), c.second) << std::hex << c.sixth;
    EXPECT_EQ(peek16(kParamMark), 1u);  // the projection block is not touched
    EXPECT_EQ(peekf(kParamBlock), 9.0f);
    TearDown();
  }
  // Every angle negated, none its own negative in 16 bits.
  SetUp();
  args(0, 0x0123, 0xFFFF9000u, 0x1234);
  stack_args(2, 0);
  ASSERT_TRUE(run(0x80004224u));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].a[0], 0xFFFFFEDDu);
  EXPECT_EQ(calls()[0].a[1], 0x7000u);
  EXPECT_EQ(calls()[0].a[2], 0xFFFFEDCCu);
  TearDown();
  // The general light: its own length, no set-up parameters, the angles
  // negated.
  SetUp();
  poke16(kSetupParam1, 0x77);
  args(0x2000, 1, 2, 3);
  stack_args(5, 0);
  ASSERT_TRUE(run(0x800041BCu));
  EXPECT_EQ(called_addrs(), std::vector<u32>{kBuilder + 0x1500});
  EXPECT_EQ(calls()[0].a[0], 0xFFFFFFFFu);
  EXPECT_EQ(calls()[0].a[1], 0xFFFFFFFEu);
  EXPECT_EQ(calls()[0].a[2], 0xFFFFFFFDu);
  EXPECT_EQ(calls()[0].a[3], kLightMatrix);
  EXPECT_EQ(peek16(kLightLength), 0x2000u);
  EXPECT_EQ(peek16(kSetupParam1), 0x77u);
}

TEST_F(ViewSetupTest, BrightnessWrapperPassesItsArgumentsOn) {
  stub(0x80003094u);
  args(0x00102030u, 1, 2, 3);
  ASSERT_TRUE(run(0x800042E0u));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].a[0], 0x00102030u);
  EXPECT_EQ(calls()[0].a[3], 3u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

using ViewSetupDeathTest = ViewSetupTest;

TEST_F(ViewSetupDeathTest, ASelectorBeyondTheTablesStopsAtTheCoresTrap) {
  // Entry 7 of table A is entry 1 of table B; far beyond lie words that are
  // no routine address.
  poke32(kBuildersA + 4 * 40, 0x00001234u);
  args(0, 0, 0, 40);
  EXPECT_EXIT(run(0x80003F04u), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001234: jump to an address that is no known instruction");
}
