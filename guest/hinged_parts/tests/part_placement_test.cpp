// Placement and drawing of a part: the flags it takes over, its world
// position in the root's or the parent part's frame (truncated toward
// zero), the rotation and product calls, the draw of models from 0 on; and
// the second point, which ignores the flags.
#include "guest/hinged_parts/tests/hinged_parts_test.h"

using namespace hinged_test;

namespace {

class PartPlacementTest : public HingedTest {
 protected:
  void SetUp() override {
    HingedTest::SetUp();
    stub(kRotYXZ);
    stub(kMatrixProduct);
    stub(kModelPacket);
  }
};

// World position = offset (row vector) x P x S + T, truncated toward zero,
// on the default frames (no 0, no 1, no mirrored pair; root and parent part
// differ in every element) with a scale that is no power of two: each
// coordinate sums its column's three factors, so a row read for a column,
// a term dropped or the other frame taken shows.
TEST_F(PartPlacementTest, PositionInTheParentsFrame) {
  struct Case {
    bool on_part;
    std::array<s32, 3> offset;
  } cases[] = {
      {false, {1237, -2081, 733}},    {true, {1237, -2081, 733}}, {false, {-30011, 17003, -9001}},
      {true, {-30011, 17003, -9001}}, {true, {0, 0, 0}},  // exactly the parent's position
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.on_part) {
      poke16(kPart + PART_PARENT, u16(kParentIdx));
      matrix(kParentPart + OBJ_WORLD_MATRIX, kIdentity);  // a root's frame there is not used
      poke32(kParentPart + OBJ_WORLD_POS + 4, 0x7777);
    }
    set_words(kPart + PART_OFFSET, {c.offset[0], c.offset[1], c.offset[2]});
    go(kAttachedPartStep);
    const auto want = fixture::part_position(c.offset, c.on_part ? fixture::kFrameA : fixture::kFrameB,
                                             c.on_part ? kParentAt : kRootAt, kPlaceScaleValue);
    EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{want[0], want[1], want[2]})) << c.on_part;
    TearDown();
  }
  // Worked by hand on the identity root at (1000, 2000, 3000) with S = 2^-15:
  // -3 x 0.5 + 1000 = 998.5 -> 998; -1 x 0.5 + 2000 = 1999.5 -> 1999.
  SetUp();
  identity_frames();
  poke32(kPlaceScale, 0x38000000u);
  set_words(kPart + PART_OFFSET, {-3, -1, 5});
  go(kAttachedPartStep);
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{998, 1999, 3002}));
}

// Sums of -0.75 and -1.5 truncate toward zero: 0 and -1.
TEST_F(PartPlacementTest, TruncatesTowardZero) {
  identity_frames();
  poke32(kRoot + OBJ_WORLD_POS, 0);
  poke32(kRoot + OBJ_WORLD_POS + 4, 0);
  poke32(kPlaceScale, 0x37800000u);  // 2^-16: a Q14 one becomes 0.25
  set_words(kPart + PART_OFFSET, {-3, -6, 0});
  go(kAttachedPartStep);
  EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{0, -1, 3000}));
}

// The rotation of the local angles (sign-extended) into the frame at sp + 16,
// then R x P into +0xBC, then the model; ra and s0-s3 kept at sp + 56..40.
TEST_F(PartPlacementTest, CallsAndFrame) {
  for (bool on_part : {false, true}) {
    SetUp();
    if (on_part) poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke16(kPart + PART_ANGLES, 0x8000);
    poke16(kPart + PART_ANGLES + 2, 0x1234);
    poke16(kPart + PART_ANGLES + 4, 0xB400);
    const u32 saved[4] = {0x51515151u, 0x52525252u, 0x53535353u, 0x54545454u};
    for (int i = 0; i < 4; ++i) g::r(g::S0 + i, saved[i]);
    std::vector<u32> slots;
    stub(kRotYXZ, [&](u32) {
      const u32 sp = g::r(g::SP);
      for (u32 off : {56u, 52u, 48u, 44u, 40u}) slots.push_back(peek32(sp + off));
    });
    go(kAttachedPartStep);
    const u32 sp = kStackTop - 64;
    EXPECT_EQ(slots, (std::vector<u32>{kHostSite + 8, saved[3], saved[2], saved[1], saved[0]}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g::r(g::S0 + i), saved[i]);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kRotYXZ, kMatrixProduct, kModelPacket}));
    const auto rot = calls_of(kRotYXZ)[0];
    EXPECT_EQ(rot.a[0], 0xFFFF8000u);
    EXPECT_EQ(rot.a[1], 0x1234u);
    EXPECT_EQ(rot.a[2], 0xFFFFB400u);
    EXPECT_EQ(rot.a[3], sp + 16);
    const auto prod = calls_of(kMatrixProduct)[0];
    EXPECT_EQ(prod.a[0], on_part ? kParentPart + PART_MATRIX : kRoot + OBJ_WORLD_MATRIX);
    EXPECT_EQ(prod.a[1], sp + 16);
    EXPECT_EQ(prod.a[2], kPart + PART_MATRIX);
    const auto draw = calls_of(kModelPacket)[0];
    EXPECT_EQ(draw.a[0], 0x123u);
    EXPECT_EQ(draw.a[1], kPart + PART_POS);
    EXPECT_EQ(draw.a[2], kPart + PART_MATRIX);
    TearDown();
  }
}

// Model 0 is drawn, negative ones are not (the part is still placed).
TEST_F(PartPlacementTest, ModelNumbersFromZeroAreDrawn) {
  struct Case {
    s16 model;
    int draws;
  } cases[] = {{0, 1}, {-1, 0}, {-32768, 0}, {0x7FFF, 1}};
  for (const Case& c : cases) {
    SetUp();
    identity_frames();
    poke16(kPart + PART_MODEL, u16(c.model));
    go(kAttachedPartStep);
    EXPECT_EQ(count(kModelPacket), c.draws) << c.model;
    EXPECT_EQ(count(kMatrixProduct), 1);
    EXPECT_EQ(s32(peek32(kPart + PART_POS)), 1000);
    TearDown();
  }
}

// Bits 0-2 and 14 stay the part's, the others are the OR of root and
// parent; a release bit taken over stops everything, the part's own one does not.
TEST_F(PartPlacementTest, FlagsAndRelease) {
  struct Case {
    u16 own, root, parent, result;
    bool placed;
  } cases[] = {
      {0x400F, 0x0010, 0x4020, 0x4037, true},  // own 0x0008 dropped, parent 0x4000 not taken
      {0x8000, 0x0000, 0x0000, 0x0000, true},  // the part's own release bit does not survive
      {0x4005, 0x8000, 0x0000, 0xC005, false},
      {0x0002, 0x0000, 0x8008, 0x800A, false},
  };
  for (const Case& c : cases) {
    SetUp();
    identity_frames();
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke16(kPart + REC_FLAGS, c.own);
    poke16(kRoot + REC_FLAGS, c.root);
    poke16(kParentPart + REC_FLAGS, c.parent);
    fill(kPart + PART_POS, 12, 0x5A);
    fill(kPart + PART_MATRIX, 18, 0x5A);
    go(kAttachedPartStep);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.result) << std::hex << c.own;
    EXPECT_EQ(peek32(kPart + PART_POS), c.placed ? 10u : 0x5A5A5A5Au /* the parent's x, zero offset */);
    EXPECT_EQ(calls().size(), c.placed ? 3u : 0u);
    EXPECT_EQ(peek32(kPart + PART_MATRIX), 0x5A5A5A5Au);  // the product is stubbed
    TearDown();
  }
}

// A part that names itself as its root or its parent reads its own flags
// after its own bits were stored: none of its other bits (the release bit
// among them) comes back through the link.
TEST_F(PartPlacementTest, APartThatNamesItselfReadsItsMaskedFlags) {
  struct Case {
    const char* what;
    s32 root, parent;
    u16 result;
  } cases[] = {
      {"itself as parent", kRootIdx, kPartIdx, 0x4017},
      {"itself as root", kPartIdx, kParentIdx, 0x4027},
      {"itself as both", kPartIdx, kPartIdx, 0x4007},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kPart + PART_OWNER, u16(c.root));
    poke16(kPart + PART_PARENT, u16(c.parent));
    poke16(kPart + REC_FLAGS, 0xFFFF);
    poke16(kRoot + REC_FLAGS, 0x0010);
    poke16(kParentPart + REC_FLAGS, 0x0020);
    go(kAttachedPartStep);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.result) << c.what;
    EXPECT_EQ(calls().size(), 3u) << c.what;  // placed and drawn
    TearDown();
  }
}

// A link outside the pool names no record: the part is left alone.
TEST_F(PartPlacementTest, LinkOutsideThePoolStops) {
  for (s16 bad : {s16(400), s16(-1)}) {
    SetUp();
    poke16(kPart + PART_PARENT, u16(bad));
    poke16(kPart + REC_FLAGS, 0x1234);
    go(kAttachedPartStep);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x1234);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

// The second point: +0x8C through the frame with its own scale into +0x98,
// whatever the flags; nothing else written, no calls. The default frames and
// the two distinct scales let a wrong frame, element or scale show.
TEST_F(PartPlacementTest, SecondPoint) {
  struct Case {
    bool on_part;
    u16 flags;
    std::array<s32, 3> point;
  } cases[] = {
      {false, 0x0000, {-13697, 46721, -15361}},
      {true, 0x8000, {20011, -7013, 31019}},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.on_part) poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke16(kPart + REC_FLAGS, c.flags);
    poke16(kRoot + REC_FLAGS, 0x8000);
    set_words(kPart + PART_POINT, {c.point[0], c.point[1], c.point[2]});
    fill(kPart + PART_POS, 12, 0x5A);
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(kSecondPoint));
    const auto want = fixture::part_position(c.point, c.on_part ? fixture::kFrameA : fixture::kFrameB,
                                             c.on_part ? kParentAt : kRootAt, kPointScaleValue);
    EXPECT_EQ(words(kPart + PART_POINT_POS), (std::vector<s32>{want[0], want[1], want[2]})) << c.on_part;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.flags);
    EXPECT_EQ(peek32(kPart + PART_POS), 0x5A5A5A5Au);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
