// The scene-view screen's pass: moves, parameter changes, preset steps, the
// plain and the drawing-table view, the preset-6 models, the shot and the
// read-out.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
constexpr u32 kPass = 0x8008E6B4u;

class SceneViewScreenTest : public ScreenTest {
 protected:
  // Stubs what a pass calls and chooses preset 1, which takes the plain view. Tests of the
  // drawing-table view or the extra models set preset 4 or 6 themselves.
  void SetUp() override {
    ScreenTest::SetUp();
    for (u32 a : {kViewParamTo, kSetMode, kLoadPreset, prog::kDepthFade, kReset, prog::kViewRotation,
                  prog::kSetViewOrigin, kDrawPass, kWorldModels, prog::kModelDraw, kEntryCopy, kCos, prog::kFloatSine})
      stub(a);
    stub_ret(prog::kAimStep, 0);
    poke32(kScenePreset, 1);
  }
  // Writes one entry of the sine table: signed halfwords indexed directly by the 16-bit angle. A
  // test therefore fills just the angles its pass will look up.
  static void sine(u32 angle, s16 v) { g::wr16(prog::kSineTable + 2 * angle, u16(v)); }
  // Reduces the recorded calls to the given routines, keeping their order and repeats. Listing a
  // routine that must not run is useful too, as it would then appear in the result.
  std::vector<u32> only(std::initializer_list<u32> which) const {
    std::vector<u32> v;
    for (u32 a : called_addrs())
      if (std::find(which.begin(), which.end(), a) != which.end()) v.push_back(a);
    return v;
  }
};
}  // namespace

TEST_F(SceneViewScreenTest, HeldBitsMoveTheViewpointOrChangeTheParameter) {
  // Without 0x0400, bit 0x0008 adds a sixteenth of sine and cosine to x and z, and 0x0800
  // subtracts them. With 0x0400 the viewpoint stands still, and the same bits lower or raise the
  // parameter by their own step sizes. In both uses 0x0800 wins when both are held, and 0x0400
  // alone does nothing.
  struct Case {
    u16 held;
    s32 dx, dz;
    float value_after;
    bool param_call;
  } cases[] = {
      {0x0800, 1, -3, 1.5f, false},  // back: minus sine/16 (-16 -> -1) and cosine/16 (48 -> 3)
      {0x0008, -1, 3, 1.5f, false},        {0x0808, 1, -3, 1.5f, false},  // back only
      {0x0C08, 0, 0, 1.5f + 0.25f, true},                                 // the modifier: the value rises only
      {0x0408, 0, 0, 1.5f - 0.125f, true}, {0x0400, 0, 0, 1.5f, false},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kSceneParamValue, 1.5f);
    pokef(kParamUp, 0.25f);
    pokef(kParamDown, 0.125f);
    pokef(kParamSpeed, 3.0f);
    poke16(kSceneView + SV_HEADING, 0xC100);
    sine(0xC100, -16);
    // The cosine is the sine entry a quarter turn ahead: 0xC100 + 0x4000 wraps in 16 bits to
    // 0x0100.
    sine(0x0100, 48);
    poke32(kSceneView + SV_X, 1000);
    // Starting z at -1 makes the move cross zero: one step forward gives -1 + 3 = 2.
    poke32(kSceneView + SV_Z, 0xFFFFFFFFu);
    poke16(kP1Now, c.held);
    float f12 = 0, f14 = 0;
    // The two float arguments travel in f12 and f14 and are copied during the call, as those
    // registers may be reused afterwards. The first is the parameter after its change, the second
    // the speed.
    stub(kViewParamTo, [&](u32) {
      f12 = g::f(12).host();
      f14 = g::f(14).host();
    });
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(s32(peek32(kSceneView + SV_X)), 1000 + c.dx) << c.held;
    EXPECT_EQ(s32(peek32(kSceneView + SV_Z)), -1 + c.dz) << c.held;
    EXPECT_EQ(peekf(kSceneParamValue), c.value_after);
    EXPECT_EQ(count(kViewParamTo), c.param_call ? 1 : 0);
    if (c.param_call) {
      EXPECT_EQ(f12, c.value_after);
      EXPECT_EQ(f14, 3.0f);
    }
    TearDown();
  }
}

TEST_F(SceneViewScreenTest, SixteenthsTruncateTowardZero) {
  // The division rounds toward zero, unlike an arithmetic shift. -15 / 16 is 0 where a shift by 4
  // would give -1, and -17 / 16 is -1 where the shift would give -2.
  struct Case {
    s16 s;
    s32 moved;
  } cases[] = {{-15, 0}, {-16, -1}, {15, 0}, {-17, -1}, {32767, 2047}, {-32768, -2048}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kSceneView + SV_HEADING, 0x2000);
    sine(0x2000, c.s);
    // Heading 0x2000 takes its cosine from 0x6000; a zero there leaves x as the one coordinate
    // that moves.
    sine(0x6000, 0);
    poke16(kP1Now, 0x0008);
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(s32(peek32(kSceneView + SV_X)), c.moved) << c.s;
    TearDown();
  }
}

TEST_F(SceneViewScreenTest, HeadingHeightAndCountersFromHeldBits) {
  // Bits 0x0020 and 0x0010 turn the heading by 0x100 up or down with 16-bit wrap, and 0x0080 and
  // 0x0040 move the height by 256. Opposite bits do not cancel here: the upward one wins, so
  // 0x0030 gives 0x1100 and 0x00C0 gives 100 + 256 = 356.
  struct Case {
    u16 held;
    u16 heading, heading_after;
    s32 y_after;
  } cases[] = {
      {0x0020, 0xFF00, 0x0000, 100}, {0x0010, 0x0000, 0xFF00, 100},  {0x0030, 0x1000, 0x1100, 100},
      {0x00C0, 0x1000, 0x1000, 356}, {0x0040, 0x1000, 0x1000, -156},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kSceneView + SV_HEADING, c.heading);
    poke32(kSceneView + SV_Y, 100);
    // The modifier is held in each case to show that turning and height ignore it, unlike the
    // forward and back moves.
    poke16(kP1Now, c.held | 0x0400);
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek16(kSceneView + SV_HEADING), c.heading_after);
    EXPECT_EQ(s32(peek32(kSceneView + SV_Y)), c.y_after);
    TearDown();
  }
  // The loop ended with a TearDown, so the fixture is opened once more for the counter check; the
  // TearDown that gtest runs after the body closes it.
  SetUp();
  poke32(kRecords + PR_COUNTER, 1);
  poke32(kRecords + PR_CMD_COUNTER, 2);
  poke32(kMoverPosition, 3);
  poke16(kP1Now, 0x0404);
  ASSERT_TRUE(run(kPass));
  // The counter advances by 832 in one pass, while the command counter and the mover position each
  // advance by 256.
  EXPECT_EQ(peek32(kRecords + PR_COUNTER), 833u);
  EXPECT_EQ(peek32(kRecords + PR_CMD_COUNTER), 258u);
  EXPECT_EQ(peek32(kMoverPosition), 259u);
}

TEST_F(SceneViewScreenTest, PresetStepLoadsAndSetsTheDepthCue) {
  // Press 0x0001 steps the preset, and 7 goes back to 0. The depth cue depends on the preset
  // arrived at: 3 has its own arguments, and the other rows share one set. That is why 2 to 3
  // differs from 3 to 4.
  struct Case {
    u32 preset, after;
    std::vector<u32> fade;
  } cases[] = {{7, 0, {8, 0, 0x606080, 1}},
               {6, 7, {8, 0, 0x606080, 1}},  // the last preset before the wrap
               {2, 3, {5, 0xFF, 0x606080, 180}},
               {3, 4, {8, 0, 0x606080, 1}}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kScenePreset, c.preset);
    poke16(kP1New, 0x0001);
    u32 loaded = 99;
    stub(kLoadPreset, [&](u32) { loaded = g::r(g::A0); });
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek32(kScenePreset), c.after);
    // The loader is given the new preset number, the same value that is stored, not the one the
    // pass began with.
    EXPECT_EQ(loaded, c.after);
    const auto f = calls_of(prog::kDepthFade);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ((std::vector<u32>{f[0].a[0], f[0].a[1], f[0].a[2], f[0].a[3]}), c.fade);
    // The load and the depth cue come before the draw pass, so the view drawn in this pass already
    // belongs to the new preset.
    EXPECT_EQ(only({kLoadPreset, prog::kDepthFade, kDrawPass}),
              (std::vector<u32>{kLoadPreset, prog::kDepthFade, kDrawPass}));
    TearDown();
  }
}

TEST_F(SceneViewScreenTest, ParameterIndexStepsInPresetFourAndWrapsAfterTwo) {
  // Press 0x0002 in preset 4 cycles the index through 0, 1 and 2. Each step calls kSetMode once
  // with the new index and a zero.
  for (auto [from, to] : std::vector<std::pair<u32, u32>>{{0, 1}, {1, 2}, {2, 0}}) {
    SetUp();
    poke32(kScenePreset, 4);
    // Preset 4 scales an angle by kAngleScale / kAngleDivisor for its trigonometry, so the divisor
    // is given a non-zero value even though this test looks only at the index.
    pokef(kAngleScale, 2.0f);
    pokef(kAngleDivisor, 4.0f);
    poke32(kSceneParamIndex, from);
    poke16(kP1New, 0x0002);
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek32(kSceneParamIndex), to) << from;
    const auto m = calls_of(kSetMode);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].a[0], to);
    EXPECT_EQ(m[0].a[1], 0u);
    TearDown();
  }
}

TEST_F(SceneViewScreenTest, PlainViewDrawShotAndReadOut) {
  poke32(kScenePreset, 1);
  poke16(kSceneView + SV_ANGLE_A, 0x8001);
  poke16(kSceneView + SV_HEADING, 0xC000);
  poke16(kSceneView + SV_ANGLE_C, 0x0003);
  poke32(kSceneView + SV_X, 0xFFFFFFFFu);
  poke32(kSceneView + SV_Y, 0x12345678u);
  poke32(kSceneView + SV_Z, 7);
  poke32(kRecords + PR_COUNTER, 0xCAFEBABEu);
  // Two presses at once: the leave bit must act, and 0x0002 must not, because this is preset 1.
  poke16(kP1New, kLeaveBit | 0x0002);
  poke32(kSceneParamIndex, 1);
  stub_ret(prog::kAimStep, 1);
  u32 mode_at_draw = 0;
  stub(kDrawPass, [&](u32) { mode_at_draw = peek32(kTopMode); });
  ASSERT_TRUE(run(kPass));
  // kSetMode and kModelDraw are in the filter but not in the expected list, which proves that the
  // plain view calls neither. The shot search comes last, after the view is set and drawn.
  EXPECT_EQ(
      only({kReset, prog::kViewRotation, prog::kSetViewOrigin, kDrawPass, prog::kAimStep, kWorldModels, kSetMode,
            prog::kModelDraw}),
      (std::vector<u32>{kReset, prog::kViewRotation, prog::kSetViewOrigin, kDrawPass, prog::kAimStep, kWorldModels}));
  // The leave request is already stored when the draw pass starts, and the pass still runs to its
  // end.
  EXPECT_EQ(mode_at_draw, 3u);
  const auto r = calls_of(prog::kViewRotation)[0];
  // Angles are sign-extended from 16 bits for the rotation call, so 0x8001 arrives as 0xFFFF8001.
  // The read-out below takes the same heading zero-extended, as 0xC000.
  EXPECT_EQ((std::vector<u32>{r.a[0], r.a[1], r.a[2], r.a[3]}), (std::vector<u32>{0xFFFF8001u, 0xFFFFC000u, 3, 4}));
  const auto o = calls_of(prog::kSetViewOrigin)[0];
  EXPECT_EQ((std::vector<u32>{o.a[0], o.a[1], o.a[2]}), (std::vector<u32>{0xFFFFFFFFu, 0x12345678u, 7}));
  EXPECT_EQ(calls_of(kDrawPass)[0].a[0], kSceneView);
  EXPECT_EQ(calls_of(prog::kAimStep)[0].a[0], 1u);
  const auto h = calls_of(kWorldModels)[0];
  EXPECT_EQ((std::vector<u32>{h.a[0], h.a[1], h.a[2]}), (std::vector<u32>{kRayOrigin, kRayDirection, kHitResult}));
  EXPECT_EQ(peek32(kSceneParamIndex), 1u);  // 0x0002 only counts in preset 4
  EXPECT_EQ(prints, (std::vector<printed>{hex(6, 24, 0xC000, 4, kValue), hex(2, 25, 0xFFFFFFFFu, 8, kValue),
                                          hex(2, 26, 0x12345678u, 8, kValue), hex(2, 27, 7, 8, kValue),
                                          hex(2, 28, 0xCAFEBABEu, 8, kValue)}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // A pass whose aim step gives anything but 1 searches nothing.
  SetUp();
  // The hit search needs a result of exactly 1; a test for non-zero would let this 2 through.
  stub_ret(prog::kAimStep, 2);
  ASSERT_TRUE(run(kPass));
  EXPECT_EQ(count(kWorldModels), 0);
}

TEST_F(SceneViewScreenTest, PresetSixDrawsSevenModelsWithZeroAngles) {
  poke32(kScenePreset, 6);
  // Old stack contents are made non-zero, so the three zero angles passed at sp + 16, + 20 and +
  // 24 must have been stored for the call.
  fill(kStackTop - 64, 64, 0xAA);
  std::vector<std::vector<u32>> draws;
  // Stack arguments are copied while the call is in progress, because the seven calls can share
  // the same slots and only the last set would remain.
  stub(prog::kModelDraw, [&](u32) {
    const u32 sp = g::r(g::SP);
    draws.push_back(
        {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(sp + 16), g::rd32(sp + 20), g::rd32(sp + 24)});
  });
  ASSERT_TRUE(run(kPass));
  // Each row is model, x, y, z and three angles. The first six models stand in a line at one x
  // with z rising from a negative value through zero; the seventh has its own x and z.
  const std::vector<std::vector<u32>> expect{
      {0x0B3F, 0x00041A00u, 0xD00, 0xFFF27700u, 0, 0, 0}, {0x0B5B, 0x00041A00u, 0xD00, 0xFFF56A00u, 0, 0, 0},
      {0x0B55, 0x00041A00u, 0xD00, 0xFFF85D00u, 0, 0, 0}, {0x0B71, 0x00041A00u, 0xD00, 0xFFFBA500u, 0, 0, 0},
      {0x0B6F, 0x00041A00u, 0xD00, 0xFFFEE300u, 0, 0, 0}, {0x0B38, 0x00041A00u, 0xD00, 0x00028A00u, 0, 0, 0},
      {0x0B3B, 0x0002EE00u, 0xD00, 0xFFFF0000u, 0, 0, 0}};
  EXPECT_EQ(draws, expect);
  // Drawn after the draw pass.
  EXPECT_EQ(only({kDrawPass, prog::kModelDraw}).front(), kDrawPass);
}

TEST_F(SceneViewScreenTest, PresetFourViewsFromTheDrawingTableAndDrawsItsEntries) {
  poke32(kScenePreset, 4);
  poke32(kSceneView + SV_X, 1000);
  poke32(kSceneView + SV_Y, 0x40);
  poke32(kSceneView + SV_Z, 2000);
  poke16(kSceneView + SV_ANGLE_A, 0x0010);
  poke16(kSceneView + SV_HEADING, 0xFF00);
  poke16(kSceneView + SV_ANGLE_C, 0x8000);
  pokef(kAngleScale, 2.0f);
  pokef(kAngleDivisor, 4.0f);
  pokef(kSceneParamValue, 7.5f);
  poke32(kSceneParamIndex, 2);
  poke16(kP1New, 0x0002);
  // Entries are eight bytes apart and numbered from 1, hence n - 1. The model number is negative
  // as a halfword, so the draw call must receive it sign-extended, 0xFFFF8005 for entry 5.
  for (u32 n = 1; n <= 11; ++n) poke32(kSceneModels + 8 * (n - 1), 0xFFFF0000u | (0x8000 + n));
  // Stands in for the entry copy: given a number, it fills in a position and three angles. Entry 5
  // follows the same position pattern as the others, but its heading is 0x0100, which gives a
  // round value for the trigonometry.
  stub(kEntryCopy, [](u32) {
    const u32 n = g::r(g::A0), pos = g::r(g::A1), ang = g::r(g::A2);
    g::wr32(pos, n == 5 ? 5000 : n * 1000);
    g::wr32(pos + 4, n == 5 ? 500 : n * 100);
    g::wr32(pos + 8, n == 5 ? 50 : n * 10);
    g::wr16(ang, 0);
    g::wr16(ang + 2, u16(n == 5 ? 0x0100 : 0x1000 + n));
    g::wr16(ang + 4, 0);
  });
  std::vector<float> trig_args;
  // Records the angle passed in f12 and returns 0.5 in f0. The sine stub returns 0.25, so a swap
  // of the two would change the view origin.
  stub(kCos, [&](u32) {
    trig_args.push_back(g::f(12).host());
    g::f(0, g::fs::of_bits(f32_bits(0.5f)));
  });
  stub(prog::kFloatSine, [&](u32) {
    trig_args.push_back(g::f(12).host());
    g::f(0, g::fs::of_bits(f32_bits(0.25f)));
  });
  // A marker in f14: this call supplies the parameter value alone, unlike the held-bit change,
  // which also loads the speed.
  g::f(14, g::fs::of_bits(f32_bits(-9.0f)));
  float f12 = 0, f14 = 0;
  stub(kViewParamTo, [&](u32) {
    f12 = g::f(12).host();
    f14 = g::f(14).host();
  });
  std::vector<std::vector<u32>> draws;
  stub(prog::kModelDraw, [&](u32) {
    const u32 sp = g::r(g::SP);
    draws.push_back(
        {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(sp + 16), g::rd32(sp + 20), g::rd32(sp + 24)});
  });
  ASSERT_TRUE(run(kPass));
  // The first copy is entry 5, fetched for the view before the entries are drawn.
  EXPECT_EQ(calls_of(kEntryCopy)[0].a[0], 5u);
  EXPECT_EQ(f12, 7.5f);
  EXPECT_EQ(f14, -9.0f);  // left as it was
  // The angle comes from entry 5's own heading: 0x0100 x 2 / 4 = 128. The scene heading is not
  // part of it, or the sum would have wrapped to 0.
  EXPECT_EQ(trig_args, (std::vector<float>{128.0f, 128.0f, 128.0f, 128.0f}));
  const auto r = calls_of(prog::kViewRotation)[0];
  // For the rotation the two headings are added in 16 bits, 0xFF00 + 0x0100 = 0. The other two
  // angles come from the scene record, sign-extended.
  EXPECT_EQ((std::vector<u32>{r.a[0], r.a[1], r.a[2], r.a[3]}), (std::vector<u32>{0x10, 0, 0xFFFF8000u, 4}));
  const auto o = calls_of(prog::kSetViewOrigin)[0];
  // 5000 + (1000 x 0.5 + 2000 x 0.25); 500 + 0x40; 50 + (2000 x 0.5 - 1000 x 0.25).
  EXPECT_EQ((std::vector<u32>{o.a[0], o.a[1], o.a[2]}), (std::vector<u32>{6000, 564, 800}));
  // All eleven entries are drawn with their own positions and angles, including entry 5, from
  // which the view is taken.
  ASSERT_EQ(draws.size(), 11u);
  for (u32 n = 1; n <= 11; ++n) {
    const std::vector<u32> expect =
        n == 5 ? std::vector<u32>{u32(s32(s16(0x8005))), 5000, 500, 50, 0, 0x100, 0}
               : std::vector<u32>{u32(s32(s16(0x8000 + n))), n * 1000, n * 100, n * 10, 0, 0x1000 + n, 0};
    EXPECT_EQ(draws[n - 1], expect);
  }
  EXPECT_EQ(peek32(kSceneParamIndex), 0u);
  const auto i = calls_of(kSetMode);
  ASSERT_EQ(i.size(), 1u);
  EXPECT_EQ(i[0].a[0], 0u);
  EXPECT_EQ(i[0].a[1], 0u);
  // A single rotation call shows that the drawing-table view replaces the plain one and is not
  // added to it.
  EXPECT_EQ(count(prog::kViewRotation), 1);
}
