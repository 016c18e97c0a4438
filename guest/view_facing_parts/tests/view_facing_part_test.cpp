// The view-facing part: flag merge and release, the reference record's pose
// taken over, the call counter, and the angle toward the viewer passed to
// the packet builder.
#include <gtest/gtest.h>

#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/view_facing_parts/view_facing_parts.h"

using namespace view_facing_parts;

namespace {

u32 pool(u32 i) { return 0x802F4DB0u + 696u * i; }
const u32 kPart = pool(3), kObj = pool(4), kPar = pool(5);

class ViewFacingPartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(kPart + PART_OWNER, 4);
    poke16(kPart + PART_PARENT, 5);
    poke16(kPart + PART_MODEL, 0x180);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kObj + OBJ_WORLD_POS + 4 * j, 100 * (j + 1));
      poke32(kPar + PART_POS + 4 * j, j + 1);
      poke32(kCameraOrigin + 4 * j, 10 * (j + 1));
    }
    for (u32 e = 0; e < 9; ++e) {
      poke16(kObj + OBJ_WORLD_MATRIX + 2 * e, u16(0x40 + e));
      poke16(kPar + PART_MATRIX + 2 * e, u16(0x50 + e));
    }
    poke16(kObj + OBJ_MODEL, 7);
    poke16(kPar + PART_MODEL, 9);
    pokef(kAngleScale, 100.0f);
    pokef(kAngleDivisor, 4.0f);
    stub(kPlaneAngle, [this](u32) {
      for (u32 j = 0; j < 3; ++j) vector[j] = bits_f32(g::rd32(g::r(g::A0) + 4 * j));
      g::f(0, g::fs::of_bits(f32_bits(theta)));
    });
    stub(kParamPacket, [this](u32) { fifth = g::rd32(g::r(g::SP) + 16); });
  }
  void run_part() {
    g::r(g::A0, kPart);
    g::r(g::S1, 0x11);
    ASSERT_TRUE(run(kViewFacingPart));
    EXPECT_EQ(g::r(g::S1), 0x11u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  float theta = 0;
  float vector[3] = {};
  u32 fifth = 0xFFFFFFFFu;
};

TEST_F(ViewFacingPartTest, ReleasedWithTheRecordItHangsFrom) {
  poke16(kPart + 8, 0x0FFF);
  poke16(kObj + 8, 0x8000);
  poke32(kPart + PART_POS, 0x12345678u);
  poke16(kPart + VIEW_FACING_COUNTER, 5);
  run_part();
  EXPECT_EQ(peek16(kPart + 8), 0x8007u);
  EXPECT_EQ(peek16(kPart + PART_MODEL), 0xFFFFu);
  EXPECT_EQ(peek32(kPart + PART_POS), 0x12345678u);
  EXPECT_EQ(peek16(kPart + VIEW_FACING_COUNTER), 5u);
  EXPECT_TRUE(calls().empty());
}

// An owner or parent index outside the pool (400 and up, or negative) names
// no record: the part does nothing. Index 399, the pool's last record, is
// followed like any other.
TEST_F(ViewFacingPartTest, OwnerOrParentOutsideThePoolLeavesThePartAlone) {
  struct index_case {
    s16 owner, parent;
    bool acts;
  };
  const index_case cases[] = {
      {399, 5, true},     {4, 399, true},     {400, 5, false}, {4, 400, false},
      {0x7FFF, 5, false}, {4, 0x7FFF, false}, {-2, 5, false},  {4, -2, false},
  };
  for (const auto& c : cases) {
    SetUp();
    // The last record: an owner or a parent part like records 4 and 5.
    pool_bounds::copy_record(c.owner == 399 ? 4 : 5, 399);
    pool_bounds::fill_past_pool();
    poke16(kPart + PART_OWNER, u16(c.owner));
    poke16(kPart + PART_PARENT, u16(c.parent));
    poke16(kPart + 8, 0x0FFF);
    poke32(kPart + PART_POS, 0x12345678u);
    run_part();
    if (c.acts) {
      EXPECT_EQ(peek16(kPart + 8), 0x0007u) << c.owner << " " << c.parent;
      EXPECT_FALSE(calls().empty()) << c.owner << " " << c.parent;
    } else {
      EXPECT_EQ(peek16(kPart + 8), 0x0FFFu) << c.owner << " " << c.parent;
      EXPECT_EQ(peek32(kPart + PART_POS), 0x12345678u) << c.owner << " " << c.parent;
      EXPECT_TRUE(calls().empty()) << c.owner << " " << c.parent;
    }
    TearDown();
  }
}

TEST_F(ViewFacingPartTest, SelfIndexContributesOnlyItsOwnBits) {
  poke16(kPart + PART_OWNER, 3);
  poke16(kPart + PART_PARENT, 3);
  poke16(kPart + 8, 0xBFFF);
  poke16(kPart + PART_MODEL, 5);
  run_part();
  EXPECT_EQ(peek16(kPart + 8), 0x0007u);
}

TEST_F(ViewFacingPartTest, PoseFromTheObjectOrTheParentPart) {
  for (const bool on_object : {true, false}) {
    SetUp();
    if (on_object) poke16(kPart + PART_PARENT, 4);
    for (u32 o = 110; o < 128; o += 2) poke16(kPart + o, 0x3333);
    // Canaries just past the copied position and matrix.
    poke32(kPart + PART_POS + 12, 0x5A5A5A5Au);
    poke16(kPart + PART_MATRIX + 18, 0x5A5A);
    run_part();
    EXPECT_EQ(peek32(kPart + PART_POS + 12), 0x5A5A5A5Au) << on_object;
    EXPECT_EQ(peek16(kPart + PART_MATRIX + 18), 0x5A5Au) << on_object;
    for (u32 j = 0; j < 3; ++j)
      EXPECT_EQ(peek32(kPart + PART_POS + 4 * j), on_object ? 100 * (j + 1) : j + 1) << on_object;
    for (u32 e = 0; e < 9; ++e) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * e), (on_object ? 0x40 : 0x50) + e);
    for (u32 o = 110; o < 128; o += 2) EXPECT_EQ(peek16(kPart + o), 0u) << o;
    // The vector to the view origin (10, 20, 30).
    EXPECT_EQ(vector[0], on_object ? -90.0f : 9.0f);
    EXPECT_EQ(vector[1], on_object ? -180.0f : 18.0f);
    EXPECT_EQ(vector[2], on_object ? -270.0f : 27.0f);
    TearDown();
  }
}

TEST_F(ViewFacingPartTest, CounterAndRelease) {
  struct counter_case {
    s16 pause;
    u16 counter;
    s16 ref_model;
    u16 counter_end;
    bool released;
  };
  const counter_case cases[] = {
      {0, 14, -1, 15, false},         {0, 15, -1, 16, true},   {0, 16, 0, 16, false}, {0, 16, 127, 16, false},
      {1, 15, -1, 15, false},         {-1, 15, -1, 15, false},  // any non-zero pause, negative too
      {0, 16, -1, 16, true},                                    // already 16: every unpaused call checks
      {0, 0x7FFF, -1, 0x8000, false},                           // the new count read signed: below 16
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kPart + VIEW_FACING_COUNTER, c.counter);
    poke16(kPar + PART_MODEL, u16(c.ref_model));
    run_part();
    EXPECT_EQ(peek16(kPart + VIEW_FACING_COUNTER), c.counter_end) << c.counter;
    EXPECT_EQ((peek16(kPart + 8) & 0x8000) != 0, c.released) << c.counter;
    EXPECT_EQ(peek16(kPart + PART_MODEL), c.released ? 0xFFFFu : 0x180u);
    EXPECT_EQ(count(kParamPacket), c.released ? 0 : 1);
    TearDown();
  }
}

TEST_F(ViewFacingPartTest, AngleTowardTheViewer) {
  struct angle_case {
    s16 model;
    float theta;
    u32 angle;
    u32 fpe = 0;  // the conversion's report when a is out of range
  };
  // a = ((-theta * 100) / 4) - 100.
  const angle_case cases[] = {
      {0x180, 0.0f, u32(-100)},        {0x180, 2.0f, u32(-150)}, {0x180, -8.0f, 100},
      {0x180, 0.14f, u32(-103)},        // -14 / 4 - 100 = -103.5: truncated toward zero
      {0x180, -2621440.0f, u32(-100)},  // 65536000 - 100 = 0x3E7FF9C: its low half, sign-extended
      {0x180, -1.0e30f, 0, 1},          // out of range: 0x80000000
      {128, 0.0f, u32(-100)},          {127, 0.0f, 0xDEAD},
  };
  for (const auto& c : cases) {
    SetUp();
    expect_reports(0, 0, c.fpe);
    poke16(kPart + PART_MODEL, u16(c.model));
    theta = c.theta;
    run_part();
    if (c.angle == 0xDEAD) {
      EXPECT_TRUE(calls().empty());
      TearDown();
      continue;
    }
    ASSERT_EQ(count(kPlaneAngle), 1);
    const auto rows = calls_of(kPlaneAngle)[0];
    EXPECT_EQ(rows.a[0], rows.sp + 24);
    EXPECT_EQ(rows.a[1], kPart + 200);
    EXPECT_EQ(rows.a[2], kPart + 188);
    ASSERT_EQ(count(kParamPacket), 1);
    const auto d = calls_of(kParamPacket)[0];
    EXPECT_EQ(d.a[0], u32(s32(c.model)));
    EXPECT_EQ(d.a[1], kPart + 128);
    EXPECT_EQ(d.a[2], kPart + 188);
    EXPECT_EQ(d.a[3], c.angle) << c.theta;
    EXPECT_EQ(fifth, 0u);
    TearDown();
  }
}

// The flags: the part's own bits 0x4007 kept, the object's and the parent's
// other bits (bit 14 excluded) merged in, from both records; the release bit
// from the parent alone releases the part too.
TEST_F(ViewFacingPartTest, FlagsFromTheObjectAndTheParent) {
  struct flag_case {
    u16 part, obj, par, merged;
  };
  const flag_case cases[] = {
      {0x4FFF, 0x0100, 0x0010, 0x4117},
      {0x0000, 0x4000, 0x4000, 0x0000},
      {0x0002, 0x0000, 0x8008, 0x800A},
      {0x0000, 0x0020, 0x0000, 0x0020},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + 8, c.part);
    poke16(kObj + 8, c.obj);
    poke16(kPar + 8, c.par);
    run_part();
    const bool released = (c.merged & 0x8000) != 0;
    EXPECT_EQ(peek16(kPart + 8), c.merged) << std::hex << c.part << " " << c.obj << " " << c.par;
    EXPECT_EQ(peek16(kPart + PART_MODEL), released ? 0xFFFFu : 0x180u);
    EXPECT_EQ(count(kParamPacket), released ? 0 : 1);
    TearDown();
  }
}

// On the object the reference model is the object's own (+640), not the
// halfword +100 that a part's model sits at: each of the two negative alone.
TEST_F(ViewFacingPartTest, OnTheObjectTheObjectsModelDecidesTheRelease) {
  for (const bool own_negative : {true, false}) {
    SetUp();
    poke16(kPart + PART_PARENT, 4);
    poke16(kPart + VIEW_FACING_COUNTER, 15);
    poke16(kObj + OBJ_MODEL, own_negative ? 0xFFFF : 0x0005);
    poke16(kObj + PART_MODEL, own_negative ? 0x0005 : 0xFFFF);
    run_part();
    EXPECT_EQ((peek16(kPart + 8) & 0x8000) != 0, own_negative);
    EXPECT_EQ(peek16(kPart + PART_MODEL), own_negative ? 0xFFFFu : 0x180u);
    TearDown();
  }
}

}  // namespace
