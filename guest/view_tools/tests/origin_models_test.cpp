// The input flag setter and the origin model drawing.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

class OriginModelsTest : public ViewToolTest {};

}  // namespace

TEST_F(OriginModelsTest, TheFlagBitIsTheInverseOfTheInput) {
  constexpr u32 kRecord = 0x80500000u;
  // Bit 0x80 of the input decides bit 0x10000 of the word at +92, and the other bits of both must
  // not matter: 0xFF7F lacks just that input bit, so 0x12345678 becomes 0x12355678.
  struct Case {
    u16 input;
    u32 before, after;
  } cases[] = {{0x0080, 0xFFFFFFFFu, 0xFFFEFFFFu},
               {0x0000, 0x00000000u, 0x00010000u},
               {0xFF7F, 0x12345678u, 0x12355678u},
               {0x00FF, 0x00010001u, 0x00000001u}};
  for (const auto& c : cases) {
    poke16(controls::kSwitchHeld, c.input);
    poke32(kRecord + 92, c.before);
    poke32(kRecord + 88, 0xEEEEEEEEu);
    poke32(kRecord + 96, 0xEEEEEEEEu);
    // A second run with the same input must change nothing, which tells setting the bit from
    // toggling it.
    for (int twice = 0; twice < 2; ++twice) {
      g::r(g::A0, kRecord);
      ASSERT_TRUE(run(kInputFlag));
      EXPECT_EQ(peek32(kRecord + 92), c.after) << std::hex << c.input;
    }
    EXPECT_EQ(peek32(kRecord + 88), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kRecord + 96), 0xEEEEEEEEu);
  }
}

TEST_F(OriginModelsTest, OneModelThroughTheSecondTableOrTheFirst64ThroughTheFirst) {
  record(kModelDraw);
  record(kModelDrawAlt);
  // Non-zero stack words beforehand show that the routine itself writes the three zeros.
  stack_args({0x11, 0x22, 0x33});
  g::r(g::A0, 63);
  ASSERT_TRUE(run(kOriginModels));
  // Model 63 also belongs to the run of 64, yet asked for by number it goes through the other draw
  // routine. This comparison covers the first stack word; the other two are checked below.
  ASSERT_EQ(calls_of(), (std::vector<call5>{{kModelDrawAlt, 63, 0, 0, 0, 0}}));
  EXPECT_EQ(log[0].stack[1], 0u);
  EXPECT_EQ(log[0].stack[2], 0u);
  EXPECT_EQ(g::r(g::V0), 0u);

  log.clear();
  g::r(g::A0, 0xFFFFFFFFu);
  // A non-zero start shows that the 0 expected in V0 at the end is not left over from the first
  // run.
  g::r(g::V0, 5);
  ASSERT_TRUE(run(kOriginModels));
  ASSERT_EQ(log.size(), 64u);
  for (u32 n = 0; n < 64; ++n) {
    EXPECT_EQ(log[n].addr, kModelDraw);
    EXPECT_EQ((std::vector<u32>{log[n].a[0], log[n].a[1], log[n].a[2], log[n].a[3], log[n].stack[0], log[n].stack[1],
                                log[n].stack[2]}),
              (std::vector<u32>{n, 0, 0, 0, 0, 0, 0}));
  }
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
