// Positional attenuation and balance from view-space positions.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {

constexpr u32 kEntry = 0x802D1B48u;
constexpr u32 kOut = 0x80100000u;

// Cuts the matrix library out of the routine: the adjugate call is stubbed and the row product
// hands back `view`, so a case sets the view-space position directly. The stub reads `view` when
// it is called, so a test may change it after SetUp.
class SoundPositionTest : public SoundTest {
 protected:
  s32 view[3] = {0, 0, 0};
  void SetUp() override {
    SoundTest::SetUp();
    stub(kAdjugate);
    // The view-space vector: the test's value, whatever the difference.
    stub(kRowTimesFull, [this](u32) {
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(view[k]));
    });
    // Nonzero filler, so an output left unwritten cannot pass for the 0 and 0 that the first case
    // expects.
    poke32(kOut, 0xDEADBEEF);
    poke32(kOut + 4, 0xDEADBEEF);
  }
};

}  // namespace

TEST_F(SoundPositionTest, AttenuationAndBalanceOfViewSpacePositions) {
  struct Case {
    s32 x, y, z;
    s32 balance, att;
  };
  // The expected attenuation is the sum of the squared components over 64, capped at 240, with x
  // and y first divided by 4096 and z by 32, then 512: x = 409600 gives 100, and 10000 / 64 = 156.
  // The expected balance is x over the size of q = z / 32, limited to 64 either way: x = 1000 at z
  // = -3200 gives 10. Where q is 0, as for z = 31, the sign of x alone picks 64, -64 or 0.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},
      {3200, 0, 3200, 32, 0},
      {20000, 0, 3200, 64, 0},
      {-150, 0, 3200, -1, 0},
      {1000, 0, -3200, 10, 0},
      {5, 0, 31, 64, 0},
      {-5, 0, -31, -64, 0},
      {409600, 0, 0, 64, 156},
      {0, 0, 1638400, 0, 156},
      {0, 0, -1638400, 0, 156},
      {503808, 0, 0, 64, 236},
      {0, 507904, 0, 0, 240},
      {512000, 0, 0, 64, 240},
      {0, 0, 2031616, 0, 240},
      {-20000, 0, 100, -64, 0},
      // The balance clamp at depth 3200 (q = 100): 63 and 64 pass, 65 and 66
      // become 64; the same on the negative side.
      {6300, 0, 3200, 63, 0},
      {6400, 0, 3200, 64, 0},
      {6500, 0, 3200, 64, 0},
      {6600, 0, 3200, 64, 0},
      {-6300, 0, 3200, -63, 0},
      {-6400, 0, 3200, -64, 0},
      {-6500, 0, 3200, -64, 0},
      {-6600, 0, 3200, -64, 0},
      // Negative components are divided toward zero: -126977 / 4096 is -31
      // (961 / 64 = 15), not -32 (1024 / 64 = 16); the depth -507936 / 32 =
      // -15873, / 512 is -31 too.
      {-126977, 0, 3200, -64, 15},
      {0, -126977, 0, 0, 15},
      {0, 0, -507936, 0, 15},
      // m = 241 is capped: 124 * 124 + 7 * 7 = 15425, / 64 = 241.
      {507904, 28672, 0, 64, 240},
  };
  for (const Case& c : cases) {
    view[0] = c.x;
    view[1] = c.y;
    view[2] = c.z;
    g::r(g::A0, kEntry);
    g::r(g::A1, kOut);
    g::r(g::A2, kOut + 4);
    // S1 is callee-saved in the MIPS calling convention, so the routine has to hand this marker
    // back unchanged.
    g::r(g::S1, 0x1111);
    ASSERT_TRUE(run(kPositional));
    EXPECT_EQ(s32(peek32(kOut)), c.att) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(s32(peek32(kOut + 4)), c.balance) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(g::r(g::S1), 0x1111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(SoundPositionTest, TheDifferenceAndTheMatrixGoToTheMatrixLibrary) {
  poke32(kEntry + RQ_X, 100);
  // The lowest s32 minus 1 has to wrap to 0x7FFFFFFF, so the subtraction is expected neither to
  // saturate nor to trap.
  poke32(kEntry + RQ_Y, 0x80000000u);
  poke32(kEntry + RQ_Z, u32(-7));
  poke32(kCameraOrigin, 40);
  poke32(kCameraOrigin + 4, 1);
  poke32(kCameraOrigin + 8, 3);
  std::vector<u32> diff;
  // Takes the place of the fixture's stub to record the vector passed in A1, and still writes a
  // zero result because the routine goes on to compute from it.
  stub(kRowTimesFull, [&](u32) {
    for (u32 k = 0; k < 3; ++k) diff.push_back(g::rd32(g::r(g::A1) + 4 * k));
    for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, 0);
  });
  g::r(g::A0, kEntry);
  g::r(g::A1, kOut);
  g::r(g::A2, kOut + 4);
  ASSERT_TRUE(run(kPositional));
  EXPECT_EQ(diff, (std::vector<u32>{60, 0x7FFFFFFFu, u32(-10)}));
  const auto adj = calls_of(kAdjugate);
  ASSERT_EQ(adj.size(), 1u);
  EXPECT_EQ(adj[0].a[0], kViewMatrix);
  // The matrix the adjugate call was told to write must be the one the row product reads.
  EXPECT_EQ(calls_of(kRowTimesFull)[0].a[0], adj[0].a[1]);
}
