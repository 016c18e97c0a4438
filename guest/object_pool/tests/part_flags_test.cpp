// The part records' flag merge: the kept bits 0x4007 (0x4001 for the
// track-driven parts), every other bit the OR of the two records' bits, the
// release mark taken over, and a part that names itself seeing its kept
// bits only when they are stored first.
#include <gtest/gtest.h>

#include "guest/object_pool/part_flags.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace object_pool;

constexpr u32 kPart = 0x802F4DB0u + 696u * 7u, kA = 0x802F4DB0u + 696u * 3u, kB = 0x802F4DB0u + 696u * 390u;

class PartFlagsTest : public GuestRoutineTest {};

TEST_F(PartFlagsTest, MergeKeepsOwnBitsAndTakesTheRest) {
  struct row {
    const char* what;
    u16 part, a, b;
    flags_order order;
    u16 own, want;
  };
  const row rows[] = {
      {"own bits survive, the rest dropped", 0xFFFF, 0, 0, KEPT_STORED_FIRST, 0x4007, 0x4007},
      {"the same stored once", 0xFFFF, 0, 0, STORED_ONCE, 0x4007, 0x4007},
      {"release mark of a taken", 0x0000, 0x8000, 0, KEPT_STORED_FIRST, 0x4007, 0x8000},
      {"release mark of b taken", 0x0001, 0, 0x8000, KEPT_STORED_FIRST, 0x4007, 0x8001},
      {"the OR of a and b", 0x0002, 0x0008, 0x1000, KEPT_STORED_FIRST, 0x4007, 0x100A},
      {"the others' own bits not taken", 0x0000, 0x4007, 0x4007, KEPT_STORED_FIRST, 0x4007, 0x0000},
      {"bit 13 and bit 3, the edges of 0xBFF8", 0x0000, 0x2000, 0x0008, STORED_ONCE, 0x4007, 0x2008},
      {"track-driven parts keep 0x4001", 0xFFFF, 0x0006, 0, KEPT_STORED_FIRST, 0x4001, 0x4001},
  };
  for (const row& r : rows) {
    SetUp();
    fill(kPart + REC_FLAGS - 2, 6, 0xCC);
    poke16(kPart + REC_FLAGS, r.part);
    poke16(kA + REC_FLAGS, r.a);
    poke16(kB + REC_FLAGS, r.b);
    EXPECT_EQ(merge_part_flags(kPart, kA, kB, {.order = r.order, .own = r.own}), r.want) << r.what;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), r.want) << r.what;
    EXPECT_EQ(peek16(kPart + REC_FLAGS - 2), 0xCCCCu) << r.what;
    EXPECT_EQ(peek16(kPart + REC_FLAGS + 2), 0xCCCCu) << r.what;
    EXPECT_EQ(peek16(kA + REC_FLAGS), r.a) << r.what;
    EXPECT_EQ(peek16(kB + REC_FLAGS), r.b) << r.what;
    TearDown();
  }
}

TEST_F(PartFlagsTest, PartNamingItselfSeesItsKeptBitsOnlyWhenStoredFirst) {
  struct row {
    flags_order order;
    bool self_is_a;
    u16 want;
  };
  const row rows[] = {
      {KEPT_STORED_FIRST, true, 0x4007 | 0x0010},
      {KEPT_STORED_FIRST, false, 0x4007 | 0x0010},
      {STORED_ONCE, true, 0xFFFF},
      {STORED_ONCE, false, 0xFFFF},
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kPart + REC_FLAGS, 0xFFFF);
    poke16(kA + REC_FLAGS, 0x0010);
    const flag_merge m{.order = r.order, .own = PART_OWN_FLAGS};
    const u16 got = r.self_is_a ? merge_part_flags(kPart, kPart, kA, m) : merge_part_flags(kPart, kA, kPart, m);
    EXPECT_EQ(got, r.want) << int(r.order) << r.self_is_a;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), r.want);
    TearDown();
  }
}

}  // namespace

namespace {

// The records a part hangs on, tested against the pool: both indices inside
// it (0 and 399 included) name their records; 400, 0x7FFF or a negative
// index in either field is none, and the out-parameters stay as they were.
// Used as they are, every index names the record at pool + index x size,
// -1 the 696 bytes below the pool.
TEST_F(PartFlagsTest, PartLinksNameRecordsInsideThePoolOrAsTheyAre) {
  struct row {
    s16 owner, parent;
    bool linked;
  };
  const row rows[] = {{0, 399, true},     {399, 0, true}, {400, 5, false}, {5, 400, false},   {0x7FFF, 5, false},
                      {5, 0x7FFF, false}, {-1, 5, false}, {5, -2, false},  {-32768, 5, false}};
  for (const row& r : rows) {
    SetUp();
    poke16(kPart + PART_OWNER, u16(r.owner));
    poke16(kPart + PART_PARENT, u16(r.parent));
    u32 owner = 0xAAAAAAAAu, parent = 0xBBBBBBBBu;
    EXPECT_EQ(part_links(kPart, &owner, &parent), r.linked) << r.owner << " " << r.parent;
    EXPECT_EQ(owner, r.linked ? record(r.owner) : 0xAAAAAAAAu) << r.owner;
    EXPECT_EQ(parent, r.linked ? record(r.parent) : 0xBBBBBBBBu) << r.parent;
    TearDown();
  }
}

// What an attached object hangs on: a parent index outside the pool is none
// (the part index then not read), a part index outside the pool or equal to
// the parent's is the parent itself; the charges come after each read.
TEST_F(PartFlagsTest, CarrierOfTakesIndicesOutsideThePoolAsNone) {
  struct row {
    s16 parent, part;
    carrier_kind want;
    s32 charge;
  };
  const row rows[] = {
      {-1, 7, CARRIED_BY_NONE, 3},       {400, 7, CARRIED_BY_NONE, 3},    {0x7FFF, 7, CARRIED_BY_NONE, 3},
      {399, 399, CARRIED_BY_PARENT, 8},  {0, -1, CARRIED_BY_PARENT, 8},   {5, 400, CARRIED_BY_PARENT, 8},
      {5, 0x7FFF, CARRIED_BY_PARENT, 8}, {5, -300, CARRIED_BY_PARENT, 8}, {5, 399, CARRIED_BY_PART, 8},
      {399, 0, CARRIED_BY_PART, 8},
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kPart + OBJ_PARENT_INDEX, u16(r.parent));
    poke16(kPart + OBJ_PARENT_PART, u16(r.part));
    const s32 before = kq_budget;
    EXPECT_EQ(carrier_of(kPart, 3, 5), r.want) << r.parent << " " << r.part;
    EXPECT_EQ(before - kq_budget, r.charge) << r.parent << " " << r.part;
    TearDown();
  }
}

}  // namespace
