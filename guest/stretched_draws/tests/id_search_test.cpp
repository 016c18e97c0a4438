// The search by id over the active list: id 0 names the start record or its
// +96, kind-1 records are stepped over, flag bit 0 or the list's end give
// -2, another kind -3.
#include <gtest/gtest.h>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using IdSearchTest = GuestRoutineTest;

struct rec_init {
  s16 index, kind, next, tag, owner;
  u16 flags;
};

// Lays the records of a case out in the pool.
void lay(const std::vector<rec_init>& recs) {
  for (const auto& r : recs) {
    const u32 a = object_pool::record(r.index);
    g::wr16(a + 6, u16(r.next));
    g::wr16(a + 8, r.flags);
    g::wr16(a + 10, u16(r.kind));
    g::wr16(a + 96, u16(r.owner));
    g::wr16(a + 288, u16(r.tag));
  }
}

TEST_F(IdSearchTest, TheWalkFindsTheTagOrStops) {
  struct row {
    const char* what;
    std::vector<rec_init> recs;
    s16 id, start;
    s32 result;
  };
  // Record 10 is the start record; the list goes on 20, 21, 22.
  const row rows[] = {
      {"id 0, kind 1 start", {{10, 1, 20, 0, 0, 0}}, 0, 10, 10},
      {"id 0, kind 2 start", {{10, 2, 20, 0, 33, 0}}, 0, 10, 33},
      {"id 0, kind 2 start, negative +96", {{10, 2, 20, 0, -1, 0}}, 0, 10, -1},
      {"kind 0 start", {{10, 0, 20, 5, 0, 0}, {20, 2, -1, 5, 0, 0}}, 5, 10, -3},
      {"kind 3 start", {{10, 3, 20, 0, 0, 0}}, 0, 10, -3},
      {"first index negative", {{10, 1, -1, 5, 0, 0}}, 5, 10, -2},
      {"kind 1 passed over, its tag unread",
       {{10, 1, 20, 5, 0, 0}, {20, 1, 21, 5, 0, 0}, {21, 2, -1, 5, 0, 0}},
       5,
       10,
       21},
      {"the start record is not compared",
       {{10, 2, 20, 5, 30, 0}, {30, 1, 21, 0, 0, 0}, {21, 2, 22, 4, 0, 0}, {22, 2, -1, 5, 0, 0}},
       5,
       10,
       22},
      {"kind 2 start whose +96 ends the list",
       {{10, 2, 20, 5, 30, 0}, {30, 1, -1, 0, 0, 0}, {20, 2, -1, 5, 0, 0}},
       5,
       10,
       -2},
      {"behind flag bit 0", {{10, 1, 20, 0, 0, 0}, {20, 1, 21, 0, 0, 1}, {21, 2, -1, 5, 0, 0}}, 5, 10, -2},
      {"behind kind 3", {{10, 1, 20, 0, 0, 0}, {20, 3, 21, 0, 0, 0}, {21, 2, -1, 5, 0, 0}}, 5, 10, -3},
      {"no match to the end", {{10, 1, 20, 0, 0, 0}, {20, 2, 21, 4, 0, 0}, {21, 2, -1, 6, 0, 0}}, 5, 10, -2},
      {"negative id", {{10, 1, 20, 0, 0, 0}, {20, 2, -1, -7, 0, 0}}, -7, 10, 20},
      {"a link outside the pool ends the walk", {{10, 1, 400, 0, 0, 0}}, 5, 10, -2},
      // A next index on both sides of the pool's end: the pool's last record
      // is found; past the pool, or below 0 other than -1, the walk ends as
      // at the list's end, though the record there would match.
      {"a link to the last record", {{10, 1, 399, 0, 0, 0}, {399, 2, -1, 5, 0, 0}}, 5, 10, 399},
      {"a link to 400", {{10, 1, 400, 0, 0, 0}, {400, 2, -1, 5, 0, 0}}, 5, 10, -2},
      {"a link to 0x7FFF", {{10, 1, 0x7FFF, 0, 0, 0}}, 5, 10, -2},
      {"a link to -2", {{10, 1, -2, 0, 0, 0}, {-2, 2, -1, 5, 0, 0}}, 5, 10, -2},
      {"a kind 2 start owned by 400", {{10, 2, 20, 5, 400, 0}, {400, 1, 21, 0, 0, 0}, {21, 2, -1, 5, 0, 0}}, 5, 10, -2},
      {"a kind 2 start owned by 399", {{10, 2, 20, 5, 399, 0}, {399, 1, 21, 0, 0, 0}, {21, 2, -1, 5, 0, 0}}, 5, 10, 21},
  };
  for (const auto& c : rows) {
    SetUp();
    lay(c.recs);
    EXPECT_EQ(find_by_id(c.id, c.start), c.result) << c.what;
    TearDown();
  }
}

// What the search charges, worked out from its steps: 6 after the start's
// kind, 2 more after a part start's +96, and 14 on each pass of the walk
// that goes on to the next record (at its end, after the next index).
// The draws' layouts count the search by the constant: it is the search's
// own count of its words.
TEST_F(IdSearchTest, TheLayoutsCountTheSearchsWords) { EXPECT_EQ(find_by_id_words(), kFindByIdWords); }

TEST_F(IdSearchTest, TheWalkChargesEachPassThatGoesOn) {
  struct row {
    const char* what;
    std::vector<rec_init> recs;
    s16 id, start;
    s32 result, charged;
  };
  const row rows[] = {
      {"id 0, kind 1 start", {{10, 1, 20, 0, 0, 0}}, 0, 10, 10, 6},
      {"id 0, kind 2 start", {{10, 2, 20, 0, 33, 0}}, 0, 10, 33, 6 + 2},
      {"kind 3 start", {{10, 3, 20, 0, 0, 0}}, 5, 10, -3, 6},
      {"found on the first pass", {{10, 1, 20, 0, 0, 0}, {20, 2, -1, 5, 0, 0}}, 5, 10, 20, 6},
      {"found on the third pass",
       {{10, 1, 20, 0, 0, 0}, {20, 2, 21, 4, 0, 0}, {21, 1, 22, 5, 0, 0}, {22, 2, -1, 5, 0, 0}},
       5,
       10,
       22,
       6 + 14 + 14},
      {"the end met on the third pass",
       {{10, 1, 20, 0, 0, 0}, {20, 2, 21, 4, 0, 0}, {21, 1, -1, 5, 0, 0}},
       5,
       10,
       -2,
       6 + 14 + 14},
      {"a kind 2 start owned by 399, found on the first pass",
       {{10, 2, 20, 5, 399, 0}, {399, 1, 21, 0, 0, 0}, {21, 2, -1, 5, 0, 0}},
       5,
       10,
       21,
       6 + 2},
      {"a kind 2 start owned by 400", {{10, 2, 20, 5, 400, 0}}, 5, 10, -2, 6 + 2},
  };
  for (const auto& c : rows) {
    SetUp();
    lay(c.recs);
    kq_budget = 1 << 20;
    EXPECT_EQ(find_by_id(c.id, c.start), c.result) << c.what;
    EXPECT_EQ((1 << 20) - kq_budget, c.charged) << c.what;
    TearDown();
  }
}

}  // namespace
