/*
 * Checks the messages with opcodes 0x5A to 0x5E. Opcode 0x5A names an object, a part and an
 * amount, and its decoder chains three calls: find the object's index, project the part to the
 * screen, show the points there. The other four carry values for the two address sets in kCopies;
 * the opcode picks the set and whether the short or the long form is sent.
 */
#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/link_control/link_control.h"

namespace {

using namespace link_control;

class PlayerCopiesTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    // The 0xC3 pattern marks the copies, so a write to the wrong set or to a field the short form
    // lacks shows up.
    fill(0x802F4020u, 0x30, 0xC3);
    lookups({{0x0123, 7}});
  }
};

TEST_F(PlayerCopiesTest, PointsAppearAtThePartSeenByThisCabinetsPlayer) {
  struct C {
    std::vector<u8> ops;
    s32 amount;
  };
  // The last operand is a signed byte counted in thousands: 0xFF is -1 and gives -1000, 0x80 is
  // -128 and gives -128000.
  const std::vector<C> cases = {
      {{0x01, 0x23, 0x05, 0xFF}, -1000},
      {{0x01, 0x23, 0x05, 0x7F}, 127000},
      {{0x01, 0x23, 0x05, 0x80}, -128000},
      {{0x01, 0x23, 0x05, 0x00}, 0},
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kLocalIndex, 1);
    std::vector<s32> seen;
    stub(kObjectEyeProject, [](u32) {
      // The fifth argument is passed on the stack at SP + 16 and points to the two words that
      // receive x and y.
      const u32 xy = g::rd32(g::r(g::SP) + 16);
      g::wr32(xy, 100);
      g::wr32(xy + 4, 50);
      g::r(g::V0, 0);
    });
    stub(kPointDisplay, [&seen](u32) {
      seen = {s32(g::rd32(g::r(g::A0))), s32(g::rd32(g::r(g::A0) + 4)), s32(g::r(g::A1))};
    });
    EXPECT_EQ(decode(0x800B14B8u, 0x5A, c.ops), 4);
    const auto pp = calls_of(kObjectEyeProject);
    ASSERT_EQ(pp.size(), 1u);
    EXPECT_EQ(pp[0].a[0], 7u);
    EXPECT_EQ(pp[0].a[1], 5u);
    EXPECT_EQ(pp[0].a[2], kRecord1);
    EXPECT_EQ(pp[0].a[3], kRecord1 + 12);
    // Screen coordinates become centre-based with y pointing up: (100, 50) turns into (-220, 190).
    EXPECT_EQ(seen, (std::vector<s32>{100 - 320, 240 - 50, c.amount}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // An unknown id consumes the operands and shows nothing.
  SetUp();
  stub(kObjectEyeProject);
  stub(kPointDisplay);
  EXPECT_EQ(decode(0x800B14B8u, 0x5A, {0xFF, 0xFF, 0x01, 0x05}), 4);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFindIndex}));
  TearDown();
  // Index 0, the pool's first record, is an object like any other.
  SetUp();
  lookups({{0x0123, 0}});
  stub(kObjectEyeProject);
  stub(kPointDisplay);
  EXPECT_EQ(decode(0x800B14B8u, 0x5A, {0x01, 0x23, 0x02, 0x03}), 4);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFindIndex, kObjectEyeProject, kPointDisplay}));
  ASSERT_EQ(calls_of(kObjectEyeProject).size(), 1u);
  EXPECT_EQ(calls_of(kObjectEyeProject)[0].a[0], 0u);
  EXPECT_EQ(calls_of(kPointDisplay)[0].a[1], 3000u);
}

TEST_F(PlayerCopiesTest, EncodersWriteTheirMessages) {
  poke16(kArgs, 0x8123);
  poke8(kArgs + 2, 0x04);
  poke8(kArgs + 3, 0xFD);
  EXPECT_EQ(encode(0x800B1478u), (std::vector<u8>{0x5A, 0x81, 0x23, 0x04, 0xFD}));
  poke32(kArgs, 0x01020304u);
  poke32(kArgs + 4, 0x05060708u);
  poke32(kArgs + 8, 0x090A0B0Cu);
  // Any nonzero byte selects opcode 0x5C, not just 1; 0x80 guards against a test of the low bit
  // alone.
  for (u8 set : {0, 1, 0x80}) {
    poke8(kArgs + 14, set);
    EXPECT_EQ(encode(0x800B15B8u), (std::vector<u8>{u8(set ? 0x5C : 0x5B), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  }
}

TEST_F(PlayerCopiesTest, StreamedEncoderSendsTheCopiesOfTheRecordsSet) {
  for (u32 s = 0; s < 2; ++s) {
    const copies& c = kCopies[s];
    poke32(c.w912, 0x11000000u + s);
    poke32(c.w916, 0x22000000u + s);
    poke32(c.w908, 0x33000000u + s);
    poke32(c.w904, 0x44000000u + s);
    poke16(c.h924, u16(0x5500 + s));
  }
  for (u32 s = 0; s < 2; ++s) {
    // Bit 1 of the flags alone picks the set: 0xFFFFFFFD has only that bit clear and gives 0x5D
    // with set 0.
    poke32(kRecords + PR_FLAGS, s ? 0xFFFFFFFFu : 0xFFFFFFFDu);
    EXPECT_EQ(encode_at_stream(0x800B1710u, kRecords),
              (std::vector<u8>{u8(0x5D + s), 0x11, 0, 0, u8(s), 0x22, 0, 0, u8(s), 0x33, 0, 0, u8(s), 0x44, 0, 0, u8(s),
                               0x55, u8(s)}));
  }
}

// All cases get the same 18 bytes, but the short form must stop after 12. The second word lands in
// w916 in the long form and in w908 in the short one, so the two layouts cannot share offsets past
// the first word.
TEST_F(PlayerCopiesTest, DecodersWriteTheSetTheOpcodeNames) {
  const std::vector<u8> ops = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  struct C {
    u32 addr;
    u8 op;
    s32 len;
    u32 set;
    bool all;
  };
  const std::vector<C> cases = {
      {0x800B164Cu, 0x5B, 12, 0, false},
      {0x800B164Cu, 0x5C, 12, 1, false},
      {0x800B18C4u, 0x5D, 18, 0, true},
      {0x800B18C4u, 0x5E, 18, 1, true},
  };
  for (const C& c : cases) {
    SetUp();
    EXPECT_EQ(decode(c.addr, c.op, ops), c.len);
    const copies& w = kCopies[c.set];
    const copies& o = kCopies[1 - c.set];
    EXPECT_EQ(peek32(w.w912), 0x01020304u);
    if (c.all) {
      EXPECT_EQ(peek32(w.w916), 0x05060708u);
      EXPECT_EQ(peek32(w.w908), 0x090A0B0Cu);
      EXPECT_EQ(peek32(w.w904), 0x0D0E0F10u);
      EXPECT_EQ(peek16(w.h924), 0x1112);
    } else {
      EXPECT_EQ(peek32(w.w908), 0x05060708u);
      EXPECT_EQ(peek32(w.w904), 0x090A0B0Cu);
      EXPECT_EQ(peek32(w.w916), 0xC3C3C3C3u);
      EXPECT_EQ(peek16(w.h924), 0xC3C3);
    }
    // The set not named by the opcode must keep its fill pattern throughout.
    for (u32 a : {o.w912, o.w916, o.w908, o.w904}) EXPECT_EQ(peek32(a), 0xC3C3C3C3u);
    EXPECT_EQ(peek16(o.h924), 0xC3C3);
    TearDown();
  }
}

}  // namespace
