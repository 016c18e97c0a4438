// The layout parameter block: the mode setter's stamp rule, the glide
// setters' rate signs, save and restore of a record, and the two resets.
#include <gtest/gtest.h>

#include "guest/placement_layout/placement_layout.h"
#include "guest/testing/routine_test.h"

using namespace placement_layout;

namespace {

// The record takes 16 bytes from here: a marker halfword, the mode halfword, the stamp word, then
// the two layout values as floats.
constexpr u32 kRecord = 0x80200000u;

class LayoutParametersTest : public GuestRoutineTest {
 protected:
  // Going through the bit pattern lets a negative zero reach the register with its sign, which one
  // of the glide cases needs.
  static void setf(int reg, float v) { g::f(reg, g::fs::of_bits(f32_bits(v))); }
};

}  // namespace

TEST_F(LayoutParametersTest, ModeSetterKeepsTheStampOfTheModeInForce) {
  // The second row pins down the comparison: 0x10002 is stored as mode 2, the mode already in
  // force, yet the stamp still changes, so the whole argument word is compared and not its low
  // half. The last row shows the stored halfword being sign-extended first, since 0xFFFF matches
  // 0xFFFFFFFF and keeps the stamp.
  struct Case {
    s16 mode;
    u32 a0;
    s16 mode_after;
    u32 stamp_after;
  } cases[] = {{2, 2, 2, 0x1111}, {2, 0x10002u, 2, 0x2222}, {0, 1, 1, 0x2222}, {-1, 0xFFFFFFFFu, -1, 0x1111}};
  for (const auto& c : cases) {
    poke16(kLayoutMode, u16(c.mode));
    poke32(kLayoutStamp, 0x1111);
    g::r(g::A0, c.a0);
    g::r(g::A1, 0x2222);
    ASSERT_TRUE(run(kSetMode));
    EXPECT_EQ(s16(peek16(kLayoutMode)), c.mode_after) << c.a0;
    EXPECT_EQ(peek32(kLayoutStamp), c.stamp_after) << c.a0;
  }
}

TEST_F(LayoutParametersTest, GlideSettersChooseTheRateTowardsTheTarget) {
  // A speed of either zero jumps straight to the target, clears the rate and leaves the stored
  // target at its old 9. Otherwise only the speed's magnitude counts: from 1 to 5, both -3 and 3
  // give a rate of 3, and from 6 to 5 both give -3. Equal value and target take the negative rate.
  struct Case {
    float value, target, speed;
    float value_after, rate_after, target_after;
  } cases[] = {{1.0f, 5.0f, 0.0f, 5.0f, 0.0f, 9.0f},  {1.0f, 5.0f, -0.0f, 5.0f, 0.0f, 9.0f},
               {4.0f, 4.0f, 2.0f, 4.0f, -2.0f, 4.0f}, {1.0f, 5.0f, -3.0f, 1.0f, 3.0f, 5.0f},
               {1.0f, 5.0f, 3.0f, 1.0f, 3.0f, 5.0f},  {6.0f, 5.0f, 3.0f, 6.0f, -3.0f, 5.0f},
               {6.0f, 5.0f, -3.0f, 6.0f, -3.0f, 5.0f}};
  struct Which {
    u32 routine, value, target, rate, other_rate;
  } which[] = {{kViewParamTo, kLayoutA, kTargetA, kRateA, kRateB}, {kGlideB, kLayoutB, kTargetB, kRateB, kRateA}};
  for (const auto& w : which)
    for (const auto& c : cases) {
      pokef(w.value, c.value);
      // These presets differ from what the cases expect to be written, so a skipped store shows
      // up, as does a write to the other value's rate.
      pokef(w.target, 9.0f);
      pokef(w.rate, 7.0f);
      pokef(w.other_rate, 8.0f);
      setf(12, c.target);
      setf(14, c.speed);
      ASSERT_TRUE(run(w.routine));
      EXPECT_EQ(peekf(w.value), c.value_after) << c.value << " " << c.speed;
      EXPECT_EQ(peekf(w.rate), c.rate_after) << c.value << " " << c.speed;
      EXPECT_EQ(peekf(w.target), c.target_after) << c.value << " " << c.speed;
      EXPECT_EQ(peekf(w.other_rate), 8.0f);
    }
}

TEST_F(LayoutParametersTest, SaveAndRestoreCarryModeStampAndValues) {
  // With its top bit set, this mode tells zero extension from sign extension in the returned word.
  poke16(kLayoutMode, 0xFFFE);
  poke32(kLayoutStamp, 0xCAFE0001u);
  pokef(kLayoutA, 1.5f);
  pokef(kLayoutB, -2.5f);
  // The fill covers one word on each side of the record, so a store outside its 16 bytes is
  // caught.
  fill(kRecord - 4, 24, 0x77);
  g::r(g::A0, kRecord);
  ASSERT_TRUE(run(kSaveBlock));
  EXPECT_EQ(peek16(kRecord), 2u);
  EXPECT_EQ(peek16(kRecord + 2), 0xFFFEu);
  EXPECT_EQ(peek32(kRecord + 4), 0xCAFE0001u);
  EXPECT_EQ(peekf(kRecord + 8), 1.5f);
  EXPECT_EQ(peekf(kRecord + 12), -2.5f);
  EXPECT_EQ(peek32(kRecord - 4), 0x77777777u);
  EXPECT_EQ(peek32(kRecord + 16), 0x77777777u);
  EXPECT_EQ(g::r(g::V0), 0xFFFEu);  // zero-extended

  // Into a gliding block: the glide goes on from the restored value.
  poke16(kLayoutMode, 1);
  poke32(kLayoutStamp, 5);
  pokef(kLayoutA, 9.0f);
  pokef(kLayoutB, 9.0f);
  pokef(kRateA, 0.25f);
  pokef(kTargetA, 3.0f);
  poke16(kRecord, 0);  // the marker is the caller's test
  g::r(g::A0, kRecord);
  ASSERT_TRUE(run(kRestoreBlock));
  EXPECT_EQ(peek16(kLayoutMode), 0xFFFEu);
  EXPECT_EQ(peek32(kLayoutStamp), 0xCAFE0001u);
  EXPECT_EQ(peekf(kLayoutA), 1.5f);
  EXPECT_EQ(peekf(kLayoutB), -2.5f);
  EXPECT_EQ(peekf(kRateA), 0.25f);
  EXPECT_EQ(peekf(kTargetA), 3.0f);
}

TEST_F(LayoutParametersTest, ResetsStartTheModeWithNoGlide) {
  struct Case {
    u32 routine;
    s16 mode;
    u32 a_from, b_from;
  } cases[] = {{kResetRows, 0, 0x802C1278u, 0x802C127Cu}, {kResetRings, 2, 0x802C1280u, 0x802C1284u}};
  for (const auto& c : cases) {
    SetUp();
    // Neither starting value is an expected one, so the checks fail if the layout stub is never
    // entered.
    s16 mode_seen = -9;
    u32 phase_seen = 1;
    // Sampling inside the stub proves order: the mode must already be stored when the layout is
    // called.
    stub(kLayout, [&](u32) {
      mode_seen = g::rds16(kLayoutMode);
      phase_seen = g::f(12).bits;
    });
    stub(kStatusSetMode);
    stub(kStatusNothing);
    poke16(kLayoutMode, 7);
    poke32(kLayoutStamp, 1234);
    pokef(c.a_from, 11.0f);
    pokef(c.b_from, -12.0f);
    pokef(kRateA, 1.0f);
    pokef(kRateB, -1.0f);
    pokef(kTargetA, 30.0f);
    pokef(kTargetB, 40.0f);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLayout, kStatusSetMode, kStatusNothing}));
    EXPECT_EQ(mode_seen, c.mode);
    EXPECT_EQ(phase_seen, 0u);
    EXPECT_EQ(calls_of(kStatusSetMode)[0].a[0], u32(c.mode));
    EXPECT_EQ(calls_of(kStatusSetMode)[0].a[1], 0u);
    EXPECT_EQ(peek32(kLayoutStamp), 0u);
    EXPECT_EQ(peekf(kLayoutA), 11.0f);
    EXPECT_EQ(peekf(kLayoutB), -12.0f);
    // Comparing raw words demands positive zero. The targets keep their old values, as a zero rate
    // alone stops the glide.
    EXPECT_EQ(peek32(kRateA), 0u);
    EXPECT_EQ(peek32(kRateB), 0u);
    EXPECT_EQ(peekf(kTargetA), 30.0f);
    EXPECT_EQ(peekf(kTargetB), 40.0f);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
