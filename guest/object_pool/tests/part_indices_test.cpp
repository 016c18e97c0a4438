// Part routines that test their owner and parent indices against the pool,
// with an index (read from the part record) outside it: each leaves the part
// as it stands, whether it leaves at once or takes its released path (the
// routines that use the indices as they are show that in their own tests). Index 399, the pool's last record, is
// followed like any other: a release mark there is merged into the part's flags. The record past the pool (index 400)
// is filled with 0x01 bytes so that a read of it shows.
#include <gtest/gtest.h>

#include <vector>

#include "guest/object_pool/object_pool.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace object_pool;

constexpr s32 kPartIndex = 50, kOwnerIndex = 51, kParentIndex = 52;
const u32 kPart = record(kPartIndex);
constexpr u16 kPartFlags = 0x3FF8;  // every taken bit set, no kept bit: any merge changes it

struct part_routine {
  const char* what;
  u32 addr;
  int part_reg;  // the argument register that carries the part
};

const part_routine kRoutines[] = {
    // Routines that leave at once.
    {"zone-reporting part", 0x800D5CB8u, g::A0},
    {"key-framed aiming part", 0x800D9E0Cu, g::A0},
    {"turning part", 0x800F1284u, g::A0},
    {"stretched draw", 0x800F27D8u, g::A0},
    {"attached part placement", 0x800F593Cu, g::A0},
    {"linked point model", 0x800651E4u, g::A0},
    {"multi-part placement", 0x80061008u, g::A0},
    {"chain follower", 0x80105CF0u, g::A0},
    {"tracked model part", 0x800DD828u, g::A0},
    {"two-target part", 0x8005D8E0u, g::A0},
    {"hinged path part", 0x8006D5A8u, g::A0},
    // Routines that take their released path without the merge.
    {"detaching part", 0x800D67CCu, g::A0},
    {"swinging part", 0x800D79B8u, g::A2},
    {"root-frame part", 0x800D729Cu, g::A0},
    {"rigid part", 0x800DE260u, g::A0},
    {"timed sounding part", 0x800E4070u, g::A0},
    {"ground-aligned part", 0x800E33D0u, g::A0},
    {"flattened part", 0x80068310u, g::A0},
    {"bouncing piece part", 0x80046FC4u, g::A0},
    {"anchor span part", 0x8004F074u, g::A0},
};

class PartIndicesTest : public GuestRoutineTest {
 protected:
  // Runs the routine on the part with the given indices; the part's 696
  // bytes before the run.
  std::vector<u32> run_with(const part_routine& r, s16 owner, s16 parent) {
    pool_bounds::fill_past_pool();
    poke16(record(399) + REC_FLAGS, 0x8000);  // the last record carries the release mark
    poke16(kPart + PART_OWNER, u16(owner));
    poke16(kPart + PART_PARENT, u16(parent));
    poke16(kPart + REC_FLAGS, kPartFlags);
    std::vector<u32> before;
    for (u32 o = 0; o < kRecordSize; o += 4) before.push_back(peek32(kPart + o));
    g::r(g::A0, 0);
    g::r(g::A1, 0);
    g::r(g::A2, 0);
    g::r(r.part_reg, kPart);
    EXPECT_TRUE(run(r.addr)) << r.what;
    return before;
  }
};

TEST_F(PartIndicesTest, IndicesOutsideThePoolLeaveThePartAsItStands) {
  struct index_case {
    s16 owner, parent;
  };
  const index_case cases[] = {{400, kParentIndex},   {kOwnerIndex, 400}, {0x7FFF, kParentIndex},
                              {kOwnerIndex, 0x7FFF}, {-2, kParentIndex}, {kOwnerIndex, -2}};
  for (const part_routine& r : kRoutines) {
    for (const index_case& c : cases) {
      // The root-frame part reads its owner only.
      if (r.addr == 0x800D729Cu && c.owner == kOwnerIndex) continue;
      SetUp();
      const std::vector<u32> before = run_with(r, c.owner, c.parent);
      for (u32 o = 0; o < kRecordSize; o += 4)
        ASSERT_EQ(peek32(kPart + o), before[o / 4])
            << r.what << ": owner " << c.owner << ", parent " << c.parent << ", offset " << o;
      TearDown();
    }
  }
}

TEST_F(PartIndicesTest, TheLastRecordIsFollowedLikeAnyOther) {
  for (const part_routine& r : kRoutines) {
    for (bool last_is_owner : {true, false}) {
      if (r.addr == 0x800D729Cu && !last_is_owner) continue;
      SetUp();
      run_with(r, last_is_owner ? 399 : kOwnerIndex, last_is_owner ? kParentIndex : 399);
      // The kept bits of 0x3FF8 are none; the release mark comes from 399.
      EXPECT_EQ(peek16(kPart + REC_FLAGS) & 0xBFF8u, 0x8000u) << r.what << (last_is_owner ? ": owner" : ": parent");
      TearDown();
    }
  }
}

}  // namespace
