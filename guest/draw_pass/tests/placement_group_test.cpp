// The placement model group: thirty models in their order at the copied
// placement, the shifted second half, the published point, the passes after.
#include <gtest/gtest.h>

#include "guest/draw_pass/draw_pass.h"
#include "guest/scenes/tests/scene_test.h"

using namespace draw_pass;

namespace {

// Runs the group draw twice over one placement and records what each kPacketDraw call receives.
// The point and matrix are read inside the stub, because the routine passes addresses in its own
// stack frame and shifts the point's Z between its two loops. kPanelField is logged so that the
// last log entry can show it ran at the end.
constexpr u32 kPlacement = 0x802C331Cu;

class PlacementGroupTest : public SceneTest {
 protected:
  bool stubbed(u32 a) const override { return a != kPlacementGroupDraw; }
};

TEST_F(PlacementGroupTest, DrawsTheGroupAndPublishesThePoint) {
  logged(kPanelField);
  poke32(kPlacement, 1000);
  poke32(kPlacement + 4, u32(-2000));
  poke32(kPlacement + 8, 3000);
  for (u32 k = 0; k < 9; ++k) poke16(kPlacement + 12 + 2 * k, u16(0x100 + k));
  std::vector<std::vector<u32>> seen;  // point and matrix at each draw
  stub(kPacketDraw, [&](u32) {
    const u32 p = g::r(g::A1), m = g::r(g::A2);
    std::vector<u32> v = {g::r(g::A0), g::rd32(p), g::rd32(p + 4), g::rd32(p + 8)};
    for (u32 k = 0; k < 9; ++k) v.push_back(g::rd16(m + 2 * k));
    seen.push_back(v);
  });
  // The second pass would start at Z 3000 + 0x60000 if the shift reached the placement itself.
  for (int pass = 0; pass < 2; ++pass) {
    seen.clear();
    log.clear();
    ASSERT_TRUE(run(kPlacementGroupDraw));
    ASSERT_EQ(seen.size(), 30u);
    for (u32 i = 0; i < 30; ++i) {
      // Each loop pass draws two models: i = 3 gives 0x569 + 1 = 0x56A, i = 13 gives 0x595 - 1 =
      // 0x594.
      const u32 model = i < 10 ? (i % 2 ? 0x569 : 0x564) + i / 2 : (i % 2 ? 0x595 : 0x581) - (i - 10) / 2;
      EXPECT_EQ(seen[i][0], model) << i;
      EXPECT_EQ(seen[i][3], i < 10 ? 3000u : 3000u + 0x60000u) << i;
      EXPECT_EQ(seen[i][1], 1000u);
      // Index 12 is the matrix's ninth halfword, which the routine copies separately after four
      // whole words.
      EXPECT_EQ(seen[i][12], 0x108u);
    }
    EXPECT_EQ(models(kParticlePass).size(), 1u);
    EXPECT_EQ(log.back().addr, kPanelField);
    EXPECT_EQ(peek32(kEffectRefX), u32(-1000));
    EXPECT_EQ(peek32(kEffectHeightWord), u32(-2000));
    EXPECT_EQ(peek32(kEffectRefZ), 3000u);
    EXPECT_EQ(peek32(kPlacement + 8), 3000u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

}  // namespace
