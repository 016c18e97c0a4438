// The object pool: initialisation, allocation of single records and chains,
// insertion after a record, the three releases, the failures that write
// nothing, and the fields that no pool routine touches.
#include <gtest/gtest.h>

#include "guest/object_pool/tests/pool_test.h"

using namespace object_pool;

namespace {

using ints = PoolTest::ints;

// The tests run the pool routines through the fixture's wrappers and then read guest memory back,
// so links, flags and globals are checked as stored. Walking a list also checks its previous links
// and tail global, check_lists accounts for all 400 records, and comparing two snapshots shows
// that a refused call wrote nothing. init() has to come before the routines, as it builds the free
// list they draw on. Records keep the 0x8000 mark from initialisation after allocation, so a test
// clears it with set_flags where a record serves as an anchor or where a release must be seen to
// set it.
TEST_F(PoolTest, InitialisationFreesEveryRecordInIndexOrderAndTouchesNothingElse) {
  // Earlier contents: a pattern everywhere, lists as some game left them.
  fill(kPool - 16, 400 * kRecordSize + 32, 0x5A);
  // The current-object word lies within these 16 bytes beside the list globals. The pattern is
  // neither 0 nor -1, so the list ends read later must have been written by the initialisation.
  fill(0x802CEEA0u, 16, 0x77);
  init();
  for (s32 i = 0; i < 400; ++i) {
    const u32 r = rec(i);
    ASSERT_EQ(peek32(r + REC_HANDLER), kEmptyHandler) << i;
    // Record 0 needs no case of its own: 0 - 1 is already the end marker -1.
    ASSERT_EQ(prev(i), i - 1) << i;
    ASSERT_EQ(next(i), i == 399 ? -1 : i + 1) << i;
    ASSERT_EQ(flags(i), 0x8000u) << i;
    ASSERT_EQ(peek16(r + REC_KIND), 0u) << i;
    ASSERT_EQ(peek16(r + REC_INDEX), u16(i)) << i;
    // Everything from +14 on keeps its contents (the id and the state block too).
    ASSERT_EQ(peek16(r + 14), 0x5A5Au) << i;
    ASSERT_EQ(peek16(r + REC_ID), 0x5A5Au) << i;
    ASSERT_EQ(peek8(r + 695), 0x5Au) << i;
  }
  // The fill reached 16 bytes past each end of the pool, so a write just before record 0 or just
  // after record 399 would show here.
  EXPECT_EQ(peek32(kPool - 4), 0x5A5A5A5Au);
  EXPECT_EQ(peek32(kPool + 400 * kRecordSize), 0x5A5A5A5Au);
  EXPECT_EQ(global(kFreeHead), 0);
  EXPECT_EQ(global(kFreeTail), 399);
  EXPECT_EQ(global(kActiveHead), -1);
  EXPECT_EQ(global(kActiveTail), -1);
  EXPECT_EQ(peek32(kCurrentObject), 0x77777777u);
  EXPECT_EQ(peek32(0x802CEEA0u), 0x77777777u);
  check_lists();
  EXPECT_EQ(free_list(), range(0, 399));
}

TEST_F(PoolTest, AllocationTakesTheFreeHeadAndWritesOnlyTheLinks) {
  init();
  // Record 2 as its last use left it.
  fill(rec(2), kRecordSize, 0xC3);
  // The fill also overwrote record 2's links. They get back the values initialisation gave them,
  // or the free list would break at this record.
  poke16(rec(2) + REC_PREV, 1);
  poke16(rec(2) + REC_NEXT, 3);
  std::vector<u8> before;
  for (u32 a = rec(2); a < rec(3); ++a) before.push_back(peek8(a));
  EXPECT_EQ(alloc(), 0);
  EXPECT_EQ(alloc(), 1);
  EXPECT_EQ(flags(0), 0x8000u);  // until its creator writes them
  EXPECT_EQ(alloc(), 2);
  for (u32 k = 0; k < kRecordSize; ++k) {
    // Only the two halfword links may differ. The next link, for example, goes from 3 to -1,
    // because record 2 becomes the active tail.
    if (k >= REC_PREV && k < REC_PREV + 4) continue;
    ASSERT_EQ(peek8(rec(2) + k), before[k]) << k;
  }
  EXPECT_EQ(active(), (ints{0, 1, 2}));
  EXPECT_EQ(free_list(), range(3, 399));
  check_lists();
}

TEST_F(PoolTest, TheFourHundredAndFirstAllocationFailsAndWritesNothing) {
  init();
  for (s32 i = 0; i < 400; ++i) ASSERT_EQ(alloc(), i);
  EXPECT_EQ(global(kFreeHead), -1);
  EXPECT_EQ(global(kFreeTail), -1);
  EXPECT_EQ(active(), range(0, 399));
  const auto before = snapshot();
  EXPECT_EQ(alloc(), -1);
  EXPECT_EQ(chain(1), -1);
  EXPECT_EQ(insert_one(5), -1);
  EXPECT_EQ(insert_chain(5, 1), -1);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PoolTest, ChainsTakeRunsFromTheFreeListOrNothing) {
  struct Case {
    s32 n, result;
    ints active;
  } cases[] = {
      {0, -1, {}}, {-1, -1, {}}, {-400, -1, {}}, {401, -1, {}}, {1, 0, {0}}, {3, 0, {0, 1, 2}}, {400, 0, range(0, 399)},
  };
  for (const auto& c : cases) {
    SetUp();
    init();
    const auto before = snapshot();
    EXPECT_EQ(chain(c.n), c.result) << c.n;
    EXPECT_EQ(active(), c.active) << c.n;
    // A refused count must leave no partial run behind: 401 is one more than the pool holds, yet
    // not even the 400 available records are taken.
    if (c.result < 0) {
      EXPECT_EQ(snapshot(), before) << c.n;
    }
    check_lists();
    TearDown();
  }
}

TEST_F(PoolTest, ChainsFollowTheFreeListAndReleasedRecordsComeBackLast) {
  init();
  ASSERT_EQ(chain(400), 0);
  EXPECT_EQ(free_list(), ints{});
  EXPECT_EQ(release_one(7), 0);
  EXPECT_EQ(release_one(3), 0);
  // Released records join at the tail in order of release, not of index, so 7 stays ahead of 3.
  EXPECT_EQ(free_list(), (ints{7, 3}));
  EXPECT_EQ(chain(2), 7);
  const ints a = active();
  ASSERT_EQ(a.size(), 400u);
  // The two releases left 398 active records, so the new chain fills positions 398 and 399.
  EXPECT_EQ(a[398], 7);
  EXPECT_EQ(a[399], 3);
  check_lists();

  SetUp();
  init();
  ASSERT_EQ(alloc(), 0);
  ASSERT_EQ(release_one(0), 0);
  EXPECT_EQ(global(kFreeTail), 0);
  // Record 0 now waits behind 1 to 399, so it comes round again only after those 399 allocations.
  for (s32 i = 1; i < 400; ++i) ASSERT_EQ(alloc(), i);
  EXPECT_EQ(alloc(), 0);
  EXPECT_EQ(alloc(), -1);
}

TEST_F(PoolTest, InsertionPutsNewRecordsRightAfterTheAnchor) {
  init();
  ASSERT_EQ(chain(3), 0);
  // An anchor that carries the release mark is refused, so the mark from initialisation has to go
  // first.
  for (s32 i = 0; i < 3; ++i) set_flags(i, 0);
  // After the tail: the chain becomes the tail.
  EXPECT_EQ(insert_chain(2, 2), 3);
  EXPECT_EQ(active(), (ints{0, 1, 2, 3, 4}));
  // In the middle: between the anchor and its old successor.
  EXPECT_EQ(insert_chain(0, 2), 5);
  EXPECT_EQ(active(), (ints{0, 5, 6, 1, 2, 3, 4}));
  // The old successor's previous link must move from the anchor, 0, to the last inserted record,
  // 6.
  EXPECT_EQ(prev(1), 6);
  EXPECT_EQ(insert_one(6), -1);  // the new records still carry the release mark
  for (s32 i = 3; i < 7; ++i) set_flags(i, 0);
  EXPECT_EQ(insert_one(6), 7);
  EXPECT_EQ(insert_one(4), 8);
  EXPECT_EQ(active(), (ints{0, 5, 6, 7, 1, 2, 3, 4, 8}));
  EXPECT_EQ(free_list(), range(9, 399));
  check_lists();
}

TEST_F(PoolTest, InsertionFailuresWriteNothing) {
  struct Case {
    const char* what;
    s32 anchor, count;
    bool chain;
    int setup;  // 0 normal, 1 anchor marked, 2 active list empty, 3 only 2 free
  } cases[] = {
      {"count 0", 1, 0, true, 0},        {"count negative", 1, -2, true, 0}, {"anchor -1", -1, 1, true, 0},
      {"anchor -1", -1, 0, false, 0},    {"anchor marked", 1, 1, true, 1},   {"anchor marked", 1, 0, false, 1},
      {"no active list", 1, 1, true, 2}, {"no active list", 1, 0, false, 2}, {"too few free", 1, 3, true, 3},
  };
  for (const auto& c : cases) {
    SetUp();
    init();
    if (c.setup == 2) {
      // Record 1 unmarked but the active list empty.
      set_flags(1, 0);
    } else {
      // Taking 398 of the 400 records leaves two free, one short of the three that the last case
      // asks for.
      ASSERT_EQ(chain(c.setup == 3 ? 398 : 3), 0);
      // Setup 1 differs from the normal one only in record 1's 0x8000 bit, so the refusal comes
      // from the mark and not from the other flag.
      for (s32 i = 0; i < 3; ++i) set_flags(i, c.setup == 1 && i == 1 ? 0x8001 : 0x0001);
    }
    const auto before = snapshot();
    const s32 got = c.chain ? insert_chain(c.anchor, c.count) : insert_one(c.anchor);
    EXPECT_EQ(got, -1) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
    TearDown();
  }
}

TEST_F(PoolTest, CountedReleaseMarksAndFreesTheRunUpToTheTail) {
  struct Case {
    s32 first, n, result;
    ints active, freed;
  } cases[] = {
      {1, 2, 0, {0, 3, 4, 5}, {1, 2}},    {0, 6, 0, {}, {0, 1, 2, 3, 4, 5}},
      {0, 99, 0, {}, {0, 1, 2, 3, 4, 5}},  // more than the list holds
      {4, 9, 0, {0, 1, 2, 3}, {4, 5}},    {5, 1, 0, {0, 1, 2, 3, 4}, {5}},
      {2, 0, -1, {0, 1, 2, 3, 4, 5}, {}}, {2, -1, -1, {0, 1, 2, 3, 4, 5}, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    init();
    ASSERT_EQ(chain(6), 0);
    // The flags start without the mark, so 0x8101 afterwards shows that the release added 0x8000
    // and kept the other bits.
    for (s32 i = 0; i < 6; ++i) set_flags(i, 0x0101);
    const auto before = snapshot();
    EXPECT_EQ(release_counted(c.first, c.n), c.result);
    EXPECT_EQ(active(), c.active) << c.first << " " << c.n;
    ints tail_of_free = free_list();
    // After a chain of 6, records 6 to 399 are still free, which makes 394. Whatever follows them
    // in the list was released by this call.
    tail_of_free.erase(tail_of_free.begin(), tail_of_free.begin() + 394);
    EXPECT_EQ(tail_of_free.size(), c.freed.size()) << c.first << " " << c.n;
    if (c.result == 0) {
      EXPECT_EQ(tail_of_free, c.freed);
    } else {
      EXPECT_EQ(snapshot(), before);
    }
    for (s32 i : c.freed) EXPECT_EQ(flags(i), 0x8101u) << i;
    for (s32 i : c.active) EXPECT_EQ(flags(i), 0x0101u) << i;
    check_lists();
    TearDown();
  }
}

TEST_F(PoolTest, ReleasesKeepEveryOtherFieldAndTheIdCache) {
  init();
  // Taking all 400 records empties the free list, so the first release below has to set its head
  // as well as its tail.
  ASSERT_EQ(chain(400), 0);
  for (s32 i = 0; i < 400; ++i) set_flags(i, 0x0001);
  fill(0x8033B500u, 1024, 0x42);
  for (s32 i : {10, 11, 12, 20, 30}) {
    // Values that depend on the index would also expose a field copied from one record to another.
    poke32(rec(i) + REC_HANDLER, 0x80123450u + u32(i));
    poke16(rec(i) + REC_KIND, 1);
    poke16(rec(i) + REC_ID, u16(0x700 + i));
    poke32(rec(i) + 600, 0xABCD0000u + u32(i));
  }
  // A run that already carries the mark, into an empty free list.
  set_flags(10, 0x8001);
  set_flags(11, 0x8001);
  set_flags(12, 0x8001);
  // release_run is given records that already carry the mark, which check_lists demands of every
  // free record.
  EXPECT_EQ(release_run(10, 12), 0);
  EXPECT_EQ(free_list(), (ints{10, 11, 12}));
  // In the active list this link was 9. As head of the free list, record 10 has no predecessor.
  EXPECT_EQ(prev(10), -1);
  EXPECT_EQ(release_one(20), 0);
  EXPECT_EQ(release_counted(30, 1), 0);
  EXPECT_EQ(free_list(), (ints{10, 11, 12, 20, 30}));
  for (s32 i : {10, 11, 12, 20, 30}) {
    EXPECT_EQ(peek32(rec(i) + REC_HANDLER), 0x80123450u + u32(i));
    EXPECT_EQ(peek16(rec(i) + REC_KIND), 1u);
    EXPECT_EQ(peek16(rec(i) + REC_ID), u16(0x700 + i));
    EXPECT_EQ(peek32(rec(i) + 600), 0xABCD0000u + u32(i));
    EXPECT_EQ(flags(i), 0x8001u);
  }
  for (u32 a = 0x8033B500u; a < 0x8033B900u; a += 4) ASSERT_EQ(peek32(a), 0x42424242u);
  check_lists();
}

TEST_F(PoolTest, ReleasingTheOnlyRecordEmptiesTheActiveList) {
  init();
  ASSERT_EQ(alloc(), 0);
  // With the mark cleared, the 0x8000 expected below can only come from the release.
  set_flags(0, 0);
  EXPECT_EQ(release_one(0), 0);
  EXPECT_EQ(global(kActiveHead), -1);
  EXPECT_EQ(global(kActiveTail), -1);
  EXPECT_EQ(flags(0), 0x8000u);
  EXPECT_EQ(free_list().back(), 0);
  check_lists();
}

TEST_F(PoolTest, ReleasingAtTheHeadAndAtTheTailMovesTheGlobals) {
  init();
  ASSERT_EQ(chain(5), 0);
  EXPECT_EQ(release_run(0, 1), 0);  // at the head
  EXPECT_EQ(active(), (ints{2, 3, 4}));
  EXPECT_EQ(release_run(3, 4), 0);  // at the tail
  EXPECT_EQ(active(), (ints{2}));
  // The last record is both head and tail, so this one release has to reset both globals.
  EXPECT_EQ(release_run(2, 2), 0);
  EXPECT_EQ(active(), ints{});
  // The list is kept in a variable because both iterators below must belong to the same vector,
  // and each free_list() call returns a new one.
  const ints f = free_list();
  EXPECT_EQ(ints(f.end() - 5, f.end()), (ints{0, 1, 3, 4, 2}));
  check_lists();
}

}  // namespace

namespace {

// The walks' first and next index: an index in the pool (0 and the last
// record, 399) is itself, the end marker -1 and every index outside the pool
// (400, the largest halfword, -2, the smallest halfword) is the end marker.
TEST_F(PoolTest, WalkIndicesOutsideThePoolAreTheEndMarker) {
  struct row {
    s16 stored;
    s32 want;
  };
  // The halfword is read as signed and then held against the pool's range: 399 passes, while 400
  // and -2 both become -1.
  const row rows[] = {{0, 0}, {1, 1}, {399, 399}, {-1, -1}, {400, -1}, {0x7FFF, -1}, {-2, -1}, {-0x8000, -1}};
  for (const row& r : rows) {
    SetUp();
    poke16(object_pool::kActiveHead, u16(r.stored));
    poke16(rec(7) + object_pool::REC_NEXT, u16(r.stored));
    // Reading the previous link by mistake would give 0x5A5A, 23130, which is outside the pool and
    // so would fail the rows that expect 0, 1 or 399.
    poke16(rec(7) + object_pool::REC_PREV, 0x5A5A);
    EXPECT_EQ(object_pool::first_active(), r.want) << r.stored;
    EXPECT_EQ(object_pool::next_index(rec(7)), r.want) << r.stored;
    TearDown();
  }
}

}  // namespace
