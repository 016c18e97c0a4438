// Held parts: the two mounting points, angle a, angle b from the low half of
// the root record's word, the local rotation request and the hand-over to the
// placement routine, with no test of their own before it.
#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/testing/pool_bounds.h"

using namespace spt;

namespace {

constexpr u32 kFirst = 0x800EC514u, kSecond = 0x800EC5A4u;

class HeldPartsTest : public SpinningTest {
 protected:
  std::vector<u32> seen;
  void SetUp() override {
    SpinningTest::SetUp();
    seen.clear();
    stub(kRotYXZ, [this](u32) { seen.push_back(kRotYXZ); });
    stub(kPlacePart, [this](u32) { seen.push_back(kPlacePart); });
  }
};

TEST_F(HeldPartsTest, PosesAtItsMountingPointFromTheRootWord) {
  struct held_case {
    u32 routine;
    u32 word54, word58;
    vec3 offset;
    u16 angle_a;
    u32 a0, a1;  // the rotation's angle arguments, sign-extended
  };
  const held_case cases[] = {
      {kFirst, 0x12345678u, 0x0000ABCDu, {0, 0x6400, 0x13100}, 0, 0, 0x5678},
      {kFirst, 0xABCD5678u, 0x0000ABCDu, {0, 0x6400, 0x13100}, 0, 0, 0x5678},  // only the low half counts
      {kFirst, 0x00009000u, 0x00001111u, {0, 0x6400, 0x13100}, 0, 0, 0xFFFF9000u},
      {kSecond, 0x00001111u, 0x7777ABCDu, {0, 0xA000, -0x13100}, 0x8000, 0xFFFF8000u, 0xFFFFABCDu},
      {kSecond, 0x00001111u, 0x00000042u, {0, 0xA000, -0x13100}, 0x8000, 0xFFFF8000u, 0x42},
  };
  for (const held_case& c : cases) {
    SetUp();
    poke32(kRoot + SPIN_HOLD_ANGLE_1, c.word54);
    poke32(kRoot + SPIN_HOLD_ANGLE_2, c.word58);
    poke16(kPart + PART_ANGLE_Z, 0x5555);
    set_pos(kPart + PART_OFFSET, {0x777, -0x888, 0x999});
    run_part(c.routine);
    SCOPED_TRACE(testing::Message() << std::hex << c.routine << " " << c.word54 << " " << c.word58);
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), c.offset);
    EXPECT_EQ(peek16(kPart + PART_ANGLES), c.angle_a);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), u16(c.a1));
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Z), 0);
    EXPECT_EQ(seen, (std::vector<u32>{kRotYXZ, kPlacePart}));
    const auto rot = calls_of(kRotYXZ).at(0);
    EXPECT_EQ(rot.a[0], c.a0);
    EXPECT_EQ(rot.a[1], c.a1);
    EXPECT_EQ(rot.a[2], 0u);
    EXPECT_EQ(rot.a[3], kPart + SPIN_COPY_MATRIX);
    EXPECT_EQ(calls_of(kPlacePart).at(0).a[0], kPart);
    TearDown();
  }
}

TEST_F(HeldPartsTest, ReleasedRootIsStillPosedAndHandedOn) {
  for (u32 routine : {kFirst, kSecond}) {
    SetUp();
    poke16(kRoot + REC_FLAGS, 0x8000);
    poke16(kRoot + OBJ_FRAME_STATE, 0);
    run_part(routine);
    EXPECT_EQ(seen, (std::vector<u32>{kRotYXZ, kPlacePart})) << std::hex << routine;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0);  // the placement routine merges the flags, not these
    TearDown();
  }
}

// A root index that names no pool record (400, one past the last, or a
// negative one) leaves the part as it is; the last record (399) is a root
// like any other.
TEST_F(HeldPartsTest, ARootIndexPastThePoolLeavesThePartAlone) {
  for (u32 routine : {kFirst, kSecond}) {
    for (s16 root : {s16(399), s16(400), s16(-1)}) {
      SetUp();
      pool_bounds::fill_past_pool();
      pool_bounds::copy_record(kRootIndex, 399);
      poke32(object_pool::record(399) + SPIN_HOLD_ANGLE_1, 0x00000123u);
      poke32(object_pool::record(399) + SPIN_HOLD_ANGLE_2, 0x00000123u);
      poke16(kPart + PART_OWNER, u16(root));
      poke16(kPart + PART_ANGLE_Y, 0x5555);
      poke32(kPart + PART_OFFSET + 4, 0x7777);
      run_part(routine);
      const bool posed = root == 399;
      SCOPED_TRACE(testing::Message() << std::hex << routine << " root " << root);
      EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), posed ? 0x0123 : 0x5555);
      EXPECT_EQ(peek32(kPart + PART_OFFSET + 4), posed ? (routine == kFirst ? 0x6400u : 0xA000u) : 0x7777u);
      EXPECT_EQ(seen, posed ? (std::vector<u32>{kRotYXZ, kPlacePart}) : std::vector<u32>{});
      TearDown();
    }
  }
}

}  // namespace
