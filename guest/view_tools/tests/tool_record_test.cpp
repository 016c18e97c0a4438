// The persistent record: the save packs every field unchecked, the load
// takes the defaults when backup RAM is blank and checks each field on its
// own, and a save followed by a load brings the fields back.
#include <array>

#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

class ToolRecordTest : public ViewToolTest {
 protected:
  // Stands in for the stored block and outlives each routine call, so a save can be followed by a
  // load in the same test.
  std::array<u8, 255> block{};  // backup-RAM block 1
  // While this is false the read stub reports failure. A block write or one of the put_block
  // helpers makes it true.
  bool block_good = false;
  std::vector<u8> written;  // the image as the block write saw it

  void SetUp() override {
    ViewToolTest::SetUp();
    block.fill(0);
    block_good = false;
    written.clear();
    // The image is copied at the moment of the call, so a field packed after the write would be
    // missing from `written`.
    record(kBlockWrite, [this] {
      written.clear();
      for (u32 i = 0; i < 255; ++i) written.push_back(peek8(g::r(g::A1) + i));
      for (u32 i = 0; i < 255; ++i) block[i] = written[i];
      block_good = true;
    });
    record(kBlockRead, [this] {
      if (!block_good) {
        // A non-zero V0 means failure, and the image is left as it was. The load therefore cannot
        // count on fresh bytes in this case.
        g::r(g::V0, 1);
        return;
      }
      for (u32 i = 0; i < g::r(g::A2); ++i) poke8(g::r(g::A1) + i, block[i]);
      g::r(g::V0, 0);
    });
  }
  // Stores the word high byte first, as the guest reads it: 1024 becomes 00 00 04 00.
  void put_block32(u32 off, u32 v) {
    for (int i = 0; i < 4; ++i) block[off + i] = u8(v >> (24 - 8 * i));
    block_good = true;
  }
  void put_block16(u32 off, u16 v) {
    block[off] = u8(v >> 8);
    block[off + 1] = u8(v);
    block_good = true;
  }
  bool load() {
    // Clears the log first, so that the calls checked afterwards belong to this load alone.
    log.clear();
    return run(kRecordLoad);
  }
  u32 image32(u32 off) { return peek32(kImage + off); }
};

}  // namespace

TEST_F(ToolRecordTest, SaveWritesEveryFieldUncheckedAndKeepsTheUnusedBytes) {
  // The pattern marks bytes the save does not write: offsets 95 to 254 must still hold 0x5A at the
  // end.
  fill(kImage, 255, 0x5A);
  // The colour's top byte, the first model 127, the group 9 and the step 1000 are values the load
  // would change. Here they must reach the image as they are.
  poke32(kSceneColour, 0xAB123456u);
  poke32(kFirstModel, 127);
  poke32(kLastModel, 0xFFFFFFFFu);
  poke32(kModelGroup, 9);
  poke32(kStepSize, 1000);
  for (u32 i = 0; i < 3; ++i) {
    poke32(kPointP + 4 * i, 0x11110000u + i);
    poke16(kPointAngles + 2 * i, u16(0x2220 + i));
    poke32(kToolViewOrigin + 4 * i, 0x33330000u + i);
    poke16(kToolViewAngles + 2 * i, u16(0x4440 + i));
  }
  for (u32 i = 0; i < 8; ++i) {
    // The slot tables are halfwords in memory and single bytes in the image, so the save keeps the
    // low byte: 0xFF00 + i becomes i, and 0xFFFF becomes 0xFF.
    poke16(kSlotTableA + 2 * i, u16(200 + i));
    poke16(kSlotTableB + 2 * i, u16(0xFF00 + i));
    poke16(kSlotTableC + 2 * i, u16(i == 3 ? 0xFFFF : 0x10 + i));
  }
  poke16(kLightPower, 0x5000);
  poke16(kAmbient, 0x1234);
  // The fourth halfword goes to image offset 90, which the load takes as kLightAxes. 0x6663 is far
  // above the limit of 5 and is still saved unchanged.
  for (u32 i = 0; i < 4; ++i) poke16(kLightAngles + 2 * i, u16(0x6660 + i));
  poke8(kDepthCurve, 14);
  poke16(kDepthLength, 300);
  ASSERT_TRUE(run(kRecordSave));

  ASSERT_EQ(routines(), std::vector<u32>{kBlockWrite});
  EXPECT_EQ(log[0].a[0], 1u);
  EXPECT_EQ(log[0].a[1], kImage);
  // The image mixes widths: words up to offset 35, angle halfwords to 47, slot bytes to 71, two
  // words to 79, halfwords to 93 and one byte at 94. A field moved here must move in the load too.
  EXPECT_EQ(image32(0), 0xAB123456u);
  EXPECT_EQ(image32(4), 127u);
  EXPECT_EQ(image32(8), 0xFFFFFFFFu);
  EXPECT_EQ(image32(72), 9u);
  EXPECT_EQ(image32(76), 1000u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(image32(12 + 4 * i), 0x11110000u + i);
    EXPECT_EQ(peek16(kImage + 36 + 2 * i), 0x2220 + i);
    EXPECT_EQ(image32(24 + 4 * i), 0x33330000u + i);
    EXPECT_EQ(peek16(kImage + 42 + 2 * i), 0x4440 + i);
  }
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(peek8(kImage + 48 + i), u8(200 + i));
    EXPECT_EQ(peek8(kImage + 56 + i), u8(i));
    EXPECT_EQ(peek8(kImage + 64 + i), i == 3 ? 0xFF : 0x10 + i);
  }
  EXPECT_EQ(peek16(kImage + 80), 0x5000);
  EXPECT_EQ(peek16(kImage + 82), 0x1234);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(peek16(kImage + 84 + 2 * i), 0x6660 + i);
  EXPECT_EQ(peek16(kImage + 92), 300);
  EXPECT_EQ(peek8(kImage + 94), 14);
  for (u32 i = 95; i < 255; ++i) EXPECT_EQ(peek8(kImage + i), 0x5A) << i;
  // The block write saw the finished image.
  ASSERT_EQ(written.size(), 255u);
  for (u32 i = 0; i < 255; ++i) EXPECT_EQ(written[i], peek8(kImage + i)) << i;
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

TEST_F(ToolRecordTest, ABlankBackupRamLoadsTheDefaults) {
  // Filled with 0x77 so that the three 0xFFFFFFFF defaults have to be stored by the load, not just
  // found there.
  fill(kFirstModel, 12, 0x77);
  g::r(g::S0, 0xCAFE);
  ASSERT_TRUE(load());
  ASSERT_EQ(routines(), std::vector<u32>{kBlockRead});
  // The read is asked for block 1, the image address and 255 bytes, with 0 as the fourth argument.
  EXPECT_EQ((std::vector<u32>{log[0].a[0], log[0].a[1], log[0].a[2], log[0].a[3]}),
            (std::vector<u32>{1, kImage, 255, 0}));
  EXPECT_EQ(peek32(kSceneColour), 64u);
  EXPECT_EQ(peek32(kFirstModel), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kLastModel), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kModelGroup), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kStepSize), 1024u);
  // The default viewpoint must reach both the working origin and its stored copy.
  const u32 view[3] = {0, 4800, 64000};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(peek32(kPointP + 4 * i), 0u);
    EXPECT_EQ(peek32(kPointLoaded + 4 * i), 0u);
    EXPECT_EQ(peek16(kPointAngles + 2 * i), 0u);
    EXPECT_EQ(peek32(kToolViewOrigin + 4 * i), view[i]);
    EXPECT_EQ(peek32(kStoredViewOrigin + 4 * i), view[i]);
    EXPECT_EQ(peek16(kToolViewAngles + 2 * i), 0u);
  }
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(peek16(kSlotTableA + 2 * i), 0u);
    // Table B defaults to 1, unlike tables A and C, and its copy gets the same value.
    EXPECT_EQ(peek16(kSlotTableB + 2 * i), 1u);
    EXPECT_EQ(peek16(kSlotCopyB + 2 * i), 1u);
    EXPECT_EQ(peek16(kSlotTableC + 2 * i), 0u);
  }
  // The light fields have no defaults of their own on a failed read. They come from the image,
  // which holds zeros here.
  for (u32 a = kLightPower; a <= kLightAxes; a += 2) EXPECT_EQ(peek16(a), 0u);
  EXPECT_EQ(peek8(kDepthCurve), 0u);  // a valid pair, not reset
  EXPECT_EQ(peek16(kDepthLength), 0u);
  EXPECT_EQ(peek16(kTableToggle), 1u);
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(g::r(g::S0), 0xCAFEu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The bad block is left bad: nothing is written.
  EXPECT_TRUE(written.empty());

  // Offsets 80-94 keep what the image held, and are checked.
  poke16(kImage + 80, 0x5000);
  // 9 is above the limit of 5 and comes down to it, while curve 12 is out of range and becomes 3.
  // Both show that the checks run after a failed read as well.
  poke16(kImage + 90, 9);
  poke8(kImage + 94, 12);
  ASSERT_TRUE(load());
  EXPECT_EQ(peek16(kLightPower), 0x4000);
  EXPECT_EQ(peek16(kLightAxes), 5);
  EXPECT_EQ(peek8(kDepthCurve), 3);
}

TEST_F(ToolRecordTest, EachFieldIsCheckedOnItsOwn) {
  // Step sizes from 1 to 65535 go down to a power of two (3 to 2, 1000 to 512, 40000 to 32768),
  // while 0, 65536 and negatives give 1024. Models outside 128 to 4095 and groups above 7 become
  // 0xFFFFFFFF, and the colour loses its top byte. Slot bytes are sign-extended, so 200 is -56 or
  // 0xFFC8. Light power is held to 0 to 16384 and the axes value to 0 to 5, both as signed
  // halfwords.
  struct Case {
    u32 off;    // image offset
    int width;  // 4, 2 or 1 bytes
    u32 value;
    u32 field;  // working field
    // Slot values are one byte in the image but two in memory, so the field width is given apart
    // from the image width.
    int fwidth;
    u32 want;
  } cases[] = {
      {76, 4, 1, kStepSize, 4, 1},
      {76, 4, 2, kStepSize, 4, 2},
      {76, 4, 3, kStepSize, 4, 2},
      {76, 4, 1000, kStepSize, 4, 512},
      {76, 4, 32768, kStepSize, 4, 32768},
      {76, 4, 40000, kStepSize, 4, 32768},
      {76, 4, 65536, kStepSize, 4, 1024},
      {76, 4, 0, kStepSize, 4, 1024},
      {76, 4, 0xFFFFFFFBu, kStepSize, 4, 1024},
      {4, 4, 127, kFirstModel, 4, 0xFFFFFFFFu},
      {4, 4, 128, kFirstModel, 4, 128},
      {8, 4, 4095, kLastModel, 4, 4095},
      {8, 4, 4096, kLastModel, 4, 0xFFFFFFFFu},
      {8, 4, 0xFFFFFFFFu, kLastModel, 4, 0xFFFFFFFFu},
      {72, 4, 7, kModelGroup, 4, 7},
      {72, 4, 8, kModelGroup, 4, 0xFFFFFFFFu},
      {72, 4, 0xFFFFFFFEu, kModelGroup, 4, 0xFFFFFFFFu},
      {0, 4, 0xAB123456u, kSceneColour, 4, 0x123456},
      {48, 1, 200, kSlotTableA, 2, 0xFFC8},
      {48, 1, 200, kSlotCopyA, 2, 0xFFC8},
      {63, 1, 0xFF, kSlotTableB + 14, 2, 0xFFFF},
      {64, 1, 0x7F, kSlotCopyC, 2, 0x7F},
      {80, 2, 0xFFFF, kLightPower, 2, 0},
      {80, 2, 16385, kLightPower, 2, 16384},
      {80, 2, 16384, kLightPower, 2, 16384},
      {82, 2, 0x8000, kAmbient, 2, 0},
      {88, 2, 0x9999, kLightAngles + 4, 2, 0x9999},
      {90, 2, 6, kLightAxes, 2, 5},
      {90, 2, 0xFFFE, kLightAxes, 2, 0},
      {90, 2, 5, kLightAxes, 2, 5},
      {42, 2, 0xBEEF, kStoredViewAngles, 2, 0xBEEF},
      {32, 4, 0xDEADBEEFu, kStoredViewOrigin + 8, 4, 0xDEADBEEFu},
  };
  for (const auto& c : cases) {
    block.fill(0);
    // This has to come before the case's own value, because the cases at offsets 72 and 76
    // overwrite these two words. It also marks the block good, which the single-byte store below
    // does not do.
    put_block32(76, 1024);  // keeps the other fields quiet
    put_block32(72, 0);
    if (c.width == 4)
      put_block32(c.off, c.value);
    else if (c.width == 2)
      put_block16(c.off, u16(c.value));
    else
      block[c.off] = u8(c.value);
    ASSERT_TRUE(load());
    const u32 got = c.fwidth == 4 ? peek32(c.field) : peek16(c.field);
    // The message prints the value in hexadecimal, since several cases share an offset and differ
    // just in the value.
    EXPECT_EQ(got, c.want) << "offset " << c.off << " value " << std::hex << c.value;
  }
}

TEST_F(ToolRecordTest, TheDepthCurvePairIsResetTogether) {
  // Curves up to 11 and lengths up to 256 pass. If either is out of range both are replaced, by 3
  // and 0: curve 0 is valid, yet it becomes 3 because its length is 257. Length 17 passes
  // unchanged, so lengths are not rounded.
  struct Case {
    u8 curve;
    u16 length;
    u8 want_curve;
    u16 want_length;
  } cases[] = {{11, 256, 11, 256}, {12, 0, 3, 0}, {0, 257, 3, 0}, {0xFF, 0xFFFF, 3, 0}, {5, 17, 5, 17}};
  for (const auto& c : cases) {
    block.fill(0);
    block[94] = c.curve;
    // Also marks the block good, so the curve byte stored directly above is read too.
    put_block16(92, c.length);
    ASSERT_TRUE(load());
    EXPECT_EQ(peek8(kDepthCurve), c.want_curve) << int(c.curve) << " " << c.length;
    EXPECT_EQ(peek16(kDepthLength), c.want_length) << int(c.curve) << " " << c.length;
  }
}

TEST_F(ToolRecordTest, ASaveThenALoadBringsTheFieldsBack) {
  // The values from here on lie inside the ranges the load accepts, so its checks must leave them
  // alone. The colour has a zero top byte and the step 256 is a power of two.
  poke32(kSceneColour, 0x00405060u);
  poke32(kFirstModel, 300);
  poke32(kLastModel, 400);
  poke32(kModelGroup, 2);
  poke32(kStepSize, 256);
  for (u32 i = 0; i < 3; ++i) {
    poke32(kPointP + 4 * i, 0xFFFF0000u + 7 * i);
    poke16(kPointAngles + 2 * i, u16(0x8000 + i));
    poke32(kToolViewOrigin + 4 * i, 12345 * (i + 1));
    poke16(kToolViewAngles + 2 * i, u16(0xC000 + i));
  }
  for (u32 i = 0; i < 8; ++i) {
    // Runs from -3 to 4. The negative entries show that the sign survives the byte in the image:
    // -3 is saved as 0xFD and comes back as 0xFFFD.
    poke16(kSlotTableA + 2 * i, u16(s16(-3 + s32(i))));
    poke16(kSlotTableB + 2 * i, u16(i & 1));
    poke16(kSlotTableC + 2 * i, u16(i * 10));
  }
  poke16(kLightPower, 0x3000);
  poke16(kAmbient, 0x0800);
  for (u32 i = 0; i < 3; ++i) poke16(kLightAngles + 2 * i, u16(0x1000 * (i + 1)));
  // 4 is inside the accepted range of 0 to 5, so it must come back exactly.
  poke16(kLightAxes, 4);
  poke8(kDepthCurve, 7);
  poke16(kDepthLength, 128);
  std::vector<u8> before;
  // These 24 bytes are compared as raw memory, and the same 0x18 bytes are cleared before the
  // load.
  for (u32 a = 0x802D0794u; a < 0x802D07ACu; ++a) before.push_back(peek8(a));
  std::vector<u8> before_work;
  // The snapshot runs from the first model word to the end of slot table C, so it also covers any
  // bytes between the named fields.
  for (u32 a = kFirstModel; a < kSlotTableC + 16; ++a) before_work.push_back(peek8(a));
  ASSERT_TRUE(run(kRecordSave));

  // Working memory is wiped between the save and the load, so the values can come back only
  // through the stored block.
  fill(kFirstModel, kSlotTableC + 16 - kFirstModel, 0);
  fill(0x802D0794u, 0x18, 0);
  fill(kPointP, 0x802D0680u - kPointP, 0);
  fill(kToolViewOrigin, 0x30, 0);
  ASSERT_TRUE(load());
  for (u32 i = 0; i < before.size(); ++i) EXPECT_EQ(peek8(0x802D0794u + i), before[i]) << i;
  for (u32 i = 0; i < before_work.size(); ++i) EXPECT_EQ(peek8(kFirstModel + i), before_work[i]) << i;
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(peek32(kPointP + 4 * i), 0xFFFF0000u + 7 * i);
    // The load fills a second copy of the point and its angles, and both have to match what was
    // saved.
    EXPECT_EQ(peek32(kPointLoaded + 4 * i), 0xFFFF0000u + 7 * i);
    EXPECT_EQ(peek16(kPointAnglesLoaded + 2 * i), 0x8000 + i);
    EXPECT_EQ(peek32(kToolViewOrigin + 4 * i), 12345 * (i + 1));
    EXPECT_EQ(peek16(kToolViewAngles + 2 * i), 0xC000 + i);
  }
  for (u32 i = 0; i < 8; ++i) {
    // The copies of the slot tables must agree with the working tables after sign extension.
    EXPECT_EQ(peek16(kSlotCopyA + 2 * i), peek16(kSlotTableA + 2 * i));
    EXPECT_EQ(peek16(kSlotCopyC + 2 * i), i * 10);
  }
  // The toggle is 1 after a good read, as it is after a failed one.
  EXPECT_EQ(peek16(kTableToggle), 1u);
}
