// The prompt's idle display: the YES picture and colours by the credits and
// the frame counter, the panel layout's blink and marker, the credit layout's
// patch, model and blanking, and the model's depth from the projection in
// the game's order of single-precision operations.
#include <cmath>

#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

// Runs the idle display routine with its drawing, panel, credit box, model and tangent calls
// stubbed, then checks the logged calls and the flow-state words left behind. The fixture's stubs
// return values held in its fields, so a row steers the routine through those fields and through
// guest memory. Calls are compared in order, and the model's eight arguments are recorded
// separately because a logged call keeps only five. Rows repeat SetUp before poking their inputs,
// since it clears the logs and refills the block.
struct model_args {
  u32 model, x, y, z, a5, a6, a7, a8;
  bool operator==(const model_args& o) const {
    return model == o.model && x == o.x && y == o.y && z == o.z && a5 == o.a5 && a6 == o.a6 && a7 == o.a7 && a8 == o.a8;
  }
};

class IdleDisplayTest : public FlowTest {
 protected:
  std::vector<model_args> models;
  std::vector<u32> tangent_args;
  // The stubs read this and the next two fields when they are called, so a test can change them
  // after SetUp. SetUp does not restore them, so a changed value carries over to the next row.
  u32 tangent_result = f32_bits(0.5f);
  s32 credit_column = 11;
  s32 panel_width = 15;

  void SetUp() override {
    FlowTest::SetUp();
    models.clear();
    tangent_args.clear();
    log_calls({kTileBlock, kFillTile, kFillEntry, kPaletteEntry, kPanelDraw});
    stub(kPanelWidth, [this](u32) {
      log.push_back(now(kPanelWidth));
      g::r(g::V0, u32(panel_width));
    });
    stub(kCreditBox, [this](u32) {
      log.push_back(now(kCreditBox));
      g::r(g::V0, u32(credit_column));
    });
    stub(kTan, [this](u32) {
      tangent_args.push_back(g::f(12).bits);
      g::f(0, g::fs::of_bits(tangent_result));
    });
    stub(kModelDrawPrefixed, [this](u32) {
      // The first four arguments come in a0-a3 and the fifth to eighth lie on the stack from sp +
      // 16, above the 16 bytes the calling convention reserves for the register arguments.
      const u32 sp = g::r(g::SP);
      log.push_back(now(kModelDrawPrefixed));
      models.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20),
                        peek32(sp + 24), peek32(sp + 28)});
    });
    fill_block();
    // These defaults give the depth the credit layout test expects: 1000 / 0.5 = 2000, 2000 *
    // 131072 = 262144000, and that divided by 773 and negated is -339125.
    poke16(kProjectionParam, 1440);
    pokef(kDepthC0, 2.0f);
    pokef(kDepthC1, 4.0f);
    pokef(kDepthC2, 3.0f);
    pokef(kDepthC3, 1000.0f);
  }
  // Call this after SetUp, whose block fill would otherwise replace these words.
  void state(u32 yes, s32 counter, s32 marker) {
    poke32(kYesAvailable, yes);
    poke32(kFlowFrames, u32(counter));
    poke32(kLowerMarker, u32(marker));
  }
};

TEST_F(IdleDisplayTest, PanelLayoutBlinksThePanelOnceTheAreaIsSetUp) {
  struct row {
    s32 counter, marker;
    s32 width;
    bool panel;
    u32 yes_colour, no_colour;
  };
  // The panel shows in frames 8 to 31 of a 32-frame cycle: 40 and 48 fall at 8 and 16 and draw it,
  // 32 falls at 0 and does not. Frame 56 falls at 24 but still blanks the area, because the marker
  // holds a credit column instead of -1. The colour pair is counter / 16 mod 3, so 48 is back at
  // pair 0.
  const row rows[] = {
      {8, -1, 15, true, 0xA0A000, 0xB0B000},   {31, -1, 16, true, 0xA0A010, 0xB0B010},
      {7, -1, 15, false, 0xA0A000, 0xB0B000},  {32, -1, 15, false, 0xA0A020, 0xB0B020},
      {40, -1, 41, true, 0xA0A020, 0xB0B020},  {48, -1, 15, true, 0xA0A000, 0xB0B000},
      {56, 11, 15, false, 0xA0A000, 0xB0B000},  // first frame after the credit layout
  };
  for (const row& r : rows) {
    SetUp();
    state(1, r.counter, r.marker);
    panel_width = r.width;
    ASSERT_TRUE(run(kIdleDisplay));
    SCOPED_TRACE(r.counter);
    std::vector<flow_call> want = {block(2, 10, 0x11AA, 13, 9), colour(25, r.yes_colour), colour(26, r.no_colour)};
    if (r.panel) {
      want.push_back({kPanelWidth, 12, 0, 0, 0, 0});
      // The panel is centred in 40 columns with division that truncates toward zero: width 15
      // gives column 12, and width 41 gives -1 / 2 = 0, where an arithmetic shift would give -1.
      want.push_back({kPanelDraw, u32(s32(40 - r.width) / 2), 20, 12, 0, 0});
    } else {
      want.push_back(fill(1, 19, 0x20, 38, 3));
    }
    expect_calls(want);
    EXPECT_EQ(s32(peek32(kLowerMarker)), -1);
    EXPECT_TRUE(models.empty());
    expect_block_kept({kYesAvailable, kFlowFrames, kLowerMarker});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(IdleDisplayTest, CreditLayoutPatchesOrDrawsTheModelAndBlanksOnAChange) {
  struct row {
    s32 counter, marker, column;
    bool model, blanks;
  };
  const row rows[] = {
      {0, 11, 11, false, false}, {7, 11, 12, false, true},  {8, 11, 11, true, false},
      {20, -1, 11, true, true},  {33, -1, 11, false, true},  // patch from column -1 first
  };
  for (const row& r : rows) {
    SetUp();
    state(0, r.counter, r.marker);
    credit_column = r.column;
    ASSERT_TRUE(run(kIdleDisplay));
    SCOPED_TRACE(r.counter);
    // Only the NO colour follows the counter here, while the YES colour stays at pair 0. Counter
    // 33 gives 33 / 16 = 2, hence 0xB0B020.
    const u32 k = u32((r.counter / 16) % 3);
    std::vector<flow_call> want = {block(2, 10, 0x121F, 13, 9),
                                   colour(25, 0xA0A000),
                                   colour(26, 0xB0B000 + 0x10 * k),
                                   {kCreditBox, 21, 0, 0, 0, 0}};
    if (r.model)
      want.push_back({kModelDrawPrefixed, 0x13DA, u32(-31199), 1356, u32(-339125), 0});
    else
      want.push_back({kFillEntry, u32(r.marker), 19, 0x14D4, 2, 3});
    if (r.blanks) want.push_back(fill(1, 19, 0x20, 38, 3));
    for (auto& c : log)
      if (c.addr == kModelDrawPrefixed) c.a4 = 0;
    expect_calls(want);
    if (r.model) {
      ASSERT_EQ(models.size(), 1u);
      EXPECT_EQ(models[0], (model_args{0x13DA, u32(-31199), 1356, u32(-339125), 0, 0, 0, 0x4000}));
    }
    // The new column is stored for the next frame's comparison, whether or not the area was
    // blanked.
    EXPECT_EQ(s32(peek32(kLowerMarker)), r.column);
    expect_block_kept({kYesAvailable, kFlowFrames, kLowerMarker});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(IdleDisplayTest, ModelDepthFollowsTheProjectionThroughTheTangent) {
  struct row {
    s16 projection;
    float c0, c1, c2, c3, tangent;
    s32 z;
  };
  // ((p * C0) / C1) / C2 in single precision; n = C3 / tan, truncated;
  // z = -((n * 131072) / 773) with the product wrapping at 32 bits.
  const row rows[] = {
      {1440, 2.0f, 4.0f, 3.0f, 1000.0f, 0.5f, -339125},
      {1440, 2.0f, 4.0f, 3.0f, 10000.0f, 0.5f, 2164977},  // 20000 << 17 wraps negative
      {-1440, 0.1f, 3.0f, 7.0f, 999.0f, -0.25f, 677572},  // n = -3996
      {1440, 0.1f, 3.0f, 7.0f, 1.0f, 0.75f, -169},        // n = 1
  };
  for (const row& r : rows) {
    SetUp();
    state(0, 8, 11);
    poke16(kProjectionParam, u16(r.projection));
    pokef(kDepthC0, r.c0);
    pokef(kDepthC1, r.c1);
    pokef(kDepthC2, r.c2);
    pokef(kDepthC3, r.c3);
    tangent_result = f32_bits(r.tangent);
    ASSERT_TRUE(run(kIdleDisplay));
    // The volatile float makes each step round to single precision in this order. Folding the
    // constants together or keeping extra precision could change the last bit, and the argument is
    // compared bit for bit.
    volatile float f = float(r.projection);
    f = f * r.c0;
    f = f / r.c1;
    f = f / r.c2;
    ASSERT_EQ(tangent_args.size(), 1u);
    EXPECT_EQ(tangent_args[0], f32_bits(f)) << r.projection;
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(s32(models[0].z), r.z) << r.c3;
    TearDown();
  }
}

}  // namespace
