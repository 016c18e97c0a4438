// The search of an object's part chain by part number: from an object or a
// part, part 0 on each, a part found first, in the middle and last, the end
// marker and the stop bit, a kind-1 record passed over inside the chain, a
// record of another kind at the start and in the chain, and indices outside
// the pool at the owner and inside the chain; and the walk for the first part
// with its routine set, on the same chain and the same bounds. Each case
// counts how often every charge point is charged: the search is run once for
// each point with 1 charged there and nothing elsewhere.
#include <gtest/gtest.h>

#include <array>

#include "guest/object_pool/part_search.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace object_pool;

constexpr s32 kNoneCode = -5, kWrongCode = -7;

// The charge points: the start's eight, then the walk's nine.
constexpr int kStartPoints = 8, kPoints = 17;
gx::required<int> part_search::*const kStartPoint[kStartPoints] = {
    &part_search::kind,         &part_search::object,     &part_search::object_next, &part_search::owner,
    &part_search::owner_tested, &part_search::owner_next, &part_search::wrong,       &part_search::chain};
gx::required<int> part_walk::*const kWalkPoint[kPoints - kStartPoints] = {
    &part_walk::pass,       &part_walk::pass_loop, &part_walk::in_pool, &part_walk::in_pool_loop, &part_walk::kind,
    &part_walk::not_object, &part_walk::wrong,     &part_walk::part,    &part_walk::next_loop};

// How often each point is charged, in the order of kStartPoint, kWalkPoint:
//   start: kind object object_next owner owner_tested owner_next wrong chain
//   walk:  pass pass_loop in_pool in_pool_loop kind not_object wrong part next_loop
using counts = std::array<int, kPoints>;
// The walk's points alone, for the walk by the routine word.
constexpr int kWalkPoints = kPoints - kStartPoints;
using walk_counts = std::array<int, kWalkPoints>;

part_search charged_at(int point, owner_outside outside_owner) {
  part_search s{.kind = 0,
                .object = 0,
                .object_next = 0,
                .owner = 0,
                .owner_tested = 0,
                .owner_next = 0,
                .wrong = 0,
                .chain = 0,
                .outside_owner = outside_owner,
                .walk = {.pass_pc = 0,
                         .pass = 0,
                         .pass_loop = 0,
                         .in_pool = 0,
                         .in_pool_loop = 0,
                         .kind = 0,
                         .not_object = 0,
                         .wrong = 0,
                         .part = 0,
                         .next_loop = 0,
                         .none = kNoneCode,
                         .wrong_kind = kWrongCode}};
  if (point < 0) return s;
  if (point < kStartPoints)
    s.*kStartPoint[point] = 1;
  else
    s.walk.*kWalkPoint[point - kStartPoints] = 1;
  return s;
}

class PartSearchTest : public GuestRoutineTest {
 protected:
  // The answer of the search with no charges, then each point's count; the
  // answer must not change with the charges.
  s32 search(s32 start, s32 number, owner_outside walks, counts* got) {
    const s32 answer = find_part_number(start, number, charged_at(-1, walks));
    for (int p = 0; p < kPoints; ++p) {
      kq_budget = 1 << 20;
      EXPECT_EQ(find_part_number(start, number, charged_at(p, walks)), answer) << "point " << p;
      (*got)[p] = (1 << 20) - kq_budget;
    }
    return answer;
  }

  // The same for the walk alone by the routine word, from `first`: the
  // answer, then each of the walk's points counted.
  s32 walk_by_routine(s32 first, walk_counts* got) {
    const s32 answer = walk_part_chain(first, part_with_routine(), charged_at(-1, OUTSIDE_OWNER_ANSWERS_NONE).walk);
    for (int p = 0; p < kWalkPoints; ++p) {
      kq_budget = 1 << 20;
      EXPECT_EQ(
          walk_part_chain(first, part_with_routine(), charged_at(kStartPoints + p, OUTSIDE_OWNER_ANSWERS_NONE).walk),
          answer)
          << "point " << p;
      (*got)[p] = (1 << 20) - kq_budget;
    }
    return answer;
  }
};

// The chain of object 30: part 1 (31), an object's first record (32, kind
// 1, its PART_NO 4 as if it were the part looked for), part 4 (33), part 7
// (34, the last), the end marker. Record 35, past the end, is a part 9 that
// a walk going on past the marker would find.
constexpr s32 kObject = 30;
enum variant { PLAIN, STOP_AT_LAST, WRONG_KIND_INSIDE, FREE_START };

void lay_chain(variant v) {
  using pool_bounds::lay_chain_record;
  lay_chain_record(30, KIND_OBJECT, 0, 31, 0x55);
  lay_chain_record(31, KIND_PART, 0, 32, 1);
  lay_chain_record(32, v == WRONG_KIND_INSIDE ? 3 : KIND_OBJECT, 0, 33, 4);
  lay_chain_record(33, KIND_PART, 0, 34, 4);
  lay_chain_record(34, KIND_PART, v == STOP_AT_LAST ? u16(RECF_FINDABLE) : 0, -1, 7);
  lay_chain_record(35, KIND_PART, 0, -1, 9);
  lay_chain_record(36, v == FREE_START ? 0 : 3, 0, 31, 1);
  for (s32 i = 31; i <= 35; ++i) g::wr16(record(i) + PART_OWNER, u16(kObject));
}

TEST_F(PartSearchTest, FindsThePartAlongTheChainAndChargesEachPoint) {
  struct row {
    const char* what;
    variant v;
    s32 start, number, want;
    counts charged;
  };
  const row rows[] = {
      // Part 0: the object itself, or the part's owner; no walk.
      {"object start, part 0", PLAIN, 30, 0, 30, {1, 1, 0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"part start, part 0 is the owner", PLAIN, 33, 0, 30, {1, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Found first: one pass, a part that matches.
      {"object start, first part", PLAIN, 30, 1, 31, {1, 1, 1, 0, 0, 0, 0, 1, /**/ 1, 1, 1, 1, 1, 1, 0, 1, 0}},
      {"part start, first part", PLAIN, 33, 1, 31, {1, 0, 0, 1, 1, 1, 0, 1, /**/ 1, 1, 1, 1, 1, 1, 0, 1, 0}},
      // Found in the middle: part 1 missed, the kind-1 record passed over
      // (its PART_NO not compared), part 4 found.
      {"object start, middle part past a kind-1 record",
       PLAIN,
       30,
       4,
       33,
       {1, 1, 1, 0, 0, 0, 0, 1, /**/ 3, 3, 3, 3, 3, 2, 0, 2, 2}},
      // Found last: parts 1 and 4 missed, the kind-1 record passed over.
      {"object start, last part", PLAIN, 30, 7, 34, {1, 1, 1, 0, 0, 0, 0, 1, /**/ 4, 4, 4, 4, 4, 3, 0, 3, 3}},
      {"part start, last part", PLAIN, 33, 7, 34, {1, 0, 0, 1, 1, 1, 0, 1, /**/ 4, 4, 4, 4, 4, 3, 0, 3, 3}},
      // Not found: four records walked, the fifth pass meets the end marker
      // (part 9 past it is not reached).
      {"object start, not found at the end marker",
       PLAIN,
       30,
       9,
       kNoneCode,
       {1, 1, 1, 0, 0, 0, 0, 1, /**/ 5, 5, 4, 4, 4, 3, 0, 3, 4}},
      {"part start, not found at the end marker",
       PLAIN,
       33,
       9,
       kNoneCode,
       {1, 0, 0, 1, 1, 1, 0, 1, /**/ 5, 5, 4, 4, 4, 3, 0, 3, 4}},
      // The stop bit on the last part: its kind and number are not read.
      {"stop bit ends the walk before the last part",
       STOP_AT_LAST,
       30,
       7,
       kNoneCode,
       {1, 1, 1, 0, 0, 0, 0, 1, /**/ 4, 4, 4, 4, 3, 2, 0, 2, 3}},
      {"a part before the stop bit is found",
       STOP_AT_LAST,
       30,
       4,
       33,
       {1, 1, 1, 0, 0, 0, 0, 1, /**/ 3, 3, 3, 3, 3, 2, 0, 2, 2}},
      // A record of kind 3 in the chain: part 1 missed, then the answer.
      {"wrong kind inside the chain",
       WRONG_KIND_INSIDE,
       30,
       4,
       kWrongCode,
       {1, 1, 1, 0, 0, 0, 0, 1, /**/ 2, 2, 2, 2, 2, 2, 1, 1, 1}},
      {"a part before the wrong kind is found",
       WRONG_KIND_INSIDE,
       30,
       1,
       31,
       {1, 1, 1, 0, 0, 0, 0, 1, /**/ 1, 1, 1, 1, 1, 1, 0, 1, 0}},
      // A start of another kind answers so even for part 0.
      {"start of kind 3, part 0", PLAIN, 36, 0, kWrongCode, {1, 0, 0, 0, 0, 0, 1, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"start of kind 3, part 1", PLAIN, 36, 1, kWrongCode, {1, 0, 0, 0, 0, 0, 1, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"start of kind 0 (a free record)",
       FREE_START,
       36,
       1,
       kWrongCode,
       {1, 0, 0, 0, 0, 0, 1, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const row& r : rows) {
    SetUp();
    lay_chain(r.v);
    counts got{};
    EXPECT_EQ(search(r.start, r.number, OUTSIDE_OWNER_ANSWERS_NONE, &got), r.want) << r.what;
    EXPECT_EQ(got, r.charged) << r.what;
    // How an owner outside the pool is taken changes nothing here.
    EXPECT_EQ(search(r.start, r.number, OUTSIDE_OWNER_WALKS_FROM_NONE, &got), r.want) << r.what;
    EXPECT_EQ(got, r.charged) << r.what;
    TearDown();
  }
}

// The owner of the part at the start on both sides of the pool's end (the
// copy past the end would lead the walk to part 6 too). Part 0 answers the
// owner as it stands; an owner outside the pool answers "none" at once, or
// with OUTSIDE_OWNER_WALKS_FROM_NONE starts the walk at "none": the owner's
// next index and one pass charged.
TEST_F(PartSearchTest, OwnerOutsideThePoolOpensNoChain) {
  for (const pool_bounds::index_edge& e : pool_bounds::kIndexEdges) {
    for (owner_outside walks : {OUTSIDE_OWNER_ANSWERS_NONE, OUTSIDE_OWNER_WALKS_FROM_NONE}) {
      SetUp();
      pool_bounds::lay_walk_from_part(e.index);
      counts got{};
      EXPECT_EQ(search(20, 0, walks, &got), e.index) << e.index;
      EXPECT_EQ(got, (counts{1, 0, 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0})) << e.index;
      const s32 found = search(20, 6, walks, &got);
      if (e.in_pool) {
        EXPECT_EQ(found, 21) << e.index;
        EXPECT_EQ(got, (counts{1, 0, 0, 1, 1, 1, 0, 1, /**/ 1, 1, 1, 1, 1, 1, 0, 1, 0})) << e.index;
      } else if (walks == OUTSIDE_OWNER_WALKS_FROM_NONE) {
        EXPECT_EQ(found, kNoneCode) << e.index;
        EXPECT_EQ(got, (counts{1, 0, 0, 1, 1, 1, 0, 1, /**/ 1, 1, 0, 0, 0, 0, 0, 0, 0})) << e.index;
      } else {
        EXPECT_EQ(found, kNoneCode) << e.index;
        EXPECT_EQ(got, (counts{1, 0, 0, 1, 1, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0})) << e.index;
      }
      TearDown();
    }
  }
}

// The object's next index on both sides of the pool's end: the walk's first
// pass finds part 6 at 399, and ends at an index outside the pool as at the
// end marker (the copy past the end is not read).
TEST_F(PartSearchTest, IndexOutsideThePoolInsideTheChainEndsTheWalk) {
  for (const pool_bounds::index_edge& e : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::lay_walk_from_object(e.index);
    counts got{};
    const s32 found = search(10, 6, OUTSIDE_OWNER_ANSWERS_NONE, &got);
    if (e.in_pool) {
      EXPECT_EQ(found, 399) << e.index;
      EXPECT_EQ(got, (counts{1, 1, 1, 0, 0, 0, 0, 1, /**/ 1, 1, 1, 1, 1, 1, 0, 1, 0})) << e.index;
    } else {
      EXPECT_EQ(found, kNoneCode) << e.index;
      EXPECT_EQ(got, (counts{1, 1, 1, 0, 0, 0, 0, 1, /**/ 1, 1, 0, 0, 0, 0, 0, 0, 0})) << e.index;
    }
    // The walk alone from the same first index answers the same.
    EXPECT_EQ(walk_part_chain(e.index, 6, charged_at(-1, OUTSIDE_OWNER_ANSWERS_NONE).walk), e.in_pool ? 399 : kNoneCode)
        << e.index;
    TearDown();
  }
}

// The routine words of object 30's chain for the walk by routine: each
// PART_ROUTINE 0 but the one of `set` (`word`), of the kind-1 record 32 (a
// walk that did not pass it over would take it) and of part 35 past the end
// marker; the words on either side of each PART_ROUTINE are not 0, so that a
// read one word off finds a routine. Part 31 has number 0, so that a walk
// that compared the number (0 in the match) would take it.
void lay_routines(s32 set, u32 word) {
  for (s32 i = 30; i <= 36; ++i) {
    g::wr32(record(i) + PART_ROUTINE - 4, 0x5A5A5A5Au);
    g::wr32(record(i) + PART_ROUTINE, 0);
    g::wr32(record(i) + PART_ROUTINE + 4, 0xA5A5A5A5u);
  }
  g::wr32(record(32) + PART_ROUTINE, 0x800BE7F0u);
  g::wr32(record(35) + PART_ROUTINE, 0x8005A2A8u);
  g::wr16(record(31) + PART_NO, 0);
  if (set >= 0) g::wr32(record(set) + PART_ROUTINE, word);
}

// The walk from object 30's first record (31) for the first part whose
// PART_ROUTINE is not 0: the whole word is tested (a routine whose low or
// whose high halfword is 0 is found), a part whose routine is 0 is passed
// over like the kind-1 record whatever its routine, and the ends answer as
// the search by number does.
TEST_F(PartSearchTest, WalkFindsTheFirstPartWithItsRoutineSet) {
  struct row {
    const char* what;
    variant v;
    s32 set;
    u32 word;
    s32 want;
    walk_counts charged;  // pass pass_loop in_pool in_pool_loop kind not_object wrong part next_loop
  };
  const row rows[] = {
      // Found first: one pass.
      {"first part, low halfword set", PLAIN, 31, 0x00000001u, 31, {1, 1, 1, 1, 1, 1, 0, 1, 0}},
      {"first part, high halfword set", PLAIN, 31, 0x00010000u, 31, {1, 1, 1, 1, 1, 1, 0, 1, 0}},
      // Found in the middle: part 31 (routine 0) and the kind-1 record 32
      // (routine set) passed over, part 33 found on the third pass.
      {"middle part, low halfword set", PLAIN, 33, 0x00000001u, 33, {3, 3, 3, 3, 3, 2, 0, 2, 2}},
      {"middle part, high halfword set", PLAIN, 33, 0x00010000u, 33, {3, 3, 3, 3, 3, 2, 0, 2, 2}},
      // Found last: parts 31 and 33 passed over.
      {"last part", PLAIN, 34, 0x800BCC30u, 34, {4, 4, 4, 4, 4, 3, 0, 3, 3}},
      // No part with a routine: four records walked, the fifth pass meets
      // the end marker (part 35 past it is not reached).
      {"no routine: the end marker", PLAIN, -1, 0, kNoneCode, {5, 5, 4, 4, 4, 3, 0, 3, 4}},
      // The stop bit on the last part: its kind and routine are not read.
      {"stop bit before the last part's routine",
       STOP_AT_LAST,
       34,
       0x800BCC30u,
       kNoneCode,
       {4, 4, 4, 4, 3, 2, 0, 2, 3}},
      {"a part before the stop bit is found", STOP_AT_LAST, 33, 0x00000001u, 33, {3, 3, 3, 3, 3, 2, 0, 2, 2}},
      // A record of kind 3 with its routine set in the chain: part 31
      // passed over, then the answer.
      {"wrong kind inside the chain", WRONG_KIND_INSIDE, 33, 0x00000001u, kWrongCode, {2, 2, 2, 2, 2, 2, 1, 1, 1}},
      {"a part before the wrong kind is found", WRONG_KIND_INSIDE, 31, 0x00010000u, 31, {1, 1, 1, 1, 1, 1, 0, 1, 0}},
  };
  for (const row& r : rows) {
    SetUp();
    lay_chain(r.v);
    lay_routines(r.set, r.word);
    walk_counts got{};
    EXPECT_EQ(walk_by_routine(31, &got), r.want) << r.what;
    EXPECT_EQ(got, r.charged) << r.what;
    TearDown();
  }
  // The walk by number over the same chain is not led by the routines: part
  // 7 is found last, and part 0 (31) first, as without them.
  lay_chain(PLAIN);
  lay_routines(33, 0x00000001u);
  EXPECT_EQ(walk_part_chain(31, 7, charged_at(-1, OUTSIDE_OWNER_ANSWERS_NONE).walk), 34);
  EXPECT_EQ(walk_part_chain(31, 0, charged_at(-1, OUTSIDE_OWNER_ANSWERS_NONE).walk), 31);
}

// Indices on both sides of the pool's end where the walk by routine reads
// its first index and where it reads a next index (after part 31, whose
// routine is 0): record 399 is a part with its routine set (as is its copy
// past the end); an index outside the pool ends the walk as the end marker
// does.
TEST_F(PartSearchTest, WalkByRoutineEndsAtAnIndexOutsideThePool) {
  for (const pool_bounds::index_edge& e : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::lay_walk_from_object(e.index);
    g::wr32(record(399) + PART_ROUTINE, 0x00010000u);
    pool_bounds::copy_record(399, 400);
    pool_bounds::lay_chain_record(31, KIND_PART, 0, e.index, 1);
    walk_counts got{};
    const s32 first = walk_by_routine(e.index, &got);
    const s32 second = [&] {
      walk_counts g2{};
      const s32 a = walk_by_routine(31, &g2);
      EXPECT_EQ(g2, e.in_pool ? (walk_counts{2, 2, 2, 2, 2, 2, 0, 2, 1}) : (walk_counts{2, 2, 1, 1, 1, 1, 0, 1, 1}))
          << e.index;
      return a;
    }();
    if (e.in_pool) {
      EXPECT_EQ(first, 399) << e.index;
      EXPECT_EQ(got, (walk_counts{1, 1, 1, 1, 1, 1, 0, 1, 0})) << e.index;
      EXPECT_EQ(second, 399) << e.index;
    } else {
      EXPECT_EQ(first, kNoneCode) << e.index;
      EXPECT_EQ(got, (walk_counts{1, 1, 0, 0, 0, 0, 0, 0, 0})) << e.index;
      EXPECT_EQ(second, kNoneCode) << e.index;
    }
    TearDown();
  }
}

// Each pass sets the walk's pc when it has one; a walk with none leaves the
// pc as the caller set it, and the start sets none.
TEST_F(PartSearchTest, PassPcSetOnEachPass) {
  lay_chain(PLAIN);
  part_search s = charged_at(-1, OUTSIDE_OWNER_ANSWERS_NONE);
  g::pc(0x80011110u);
  EXPECT_EQ(find_part_number(kObject, 4, s), 33);
  EXPECT_EQ(kq_pc, 0x80011110u);
  s.walk.pass_pc = 0x80012344u;
  g::pc(0x80011110u);
  EXPECT_EQ(find_part_number(kObject, 0, s), kObject);
  EXPECT_EQ(kq_pc, 0x80011110u);
  EXPECT_EQ(find_part_number(kObject, 4, s), 33);
  EXPECT_EQ(kq_pc, 0x80012344u);
}

}  // namespace
