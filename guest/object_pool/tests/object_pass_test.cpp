// The per-frame object pass: handlers called in list order with the record
// published, marked records visited but not run, records that change during
// the walk, the releasing walk's one call per run, the deferred-release
// marking and the empty handler.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "guest/object_pool/tests/pool_test.h"
#include "guest/testing/pool_bounds.h"

using namespace object_pool;

namespace {

using ints = PoolTest::ints;

class ObjectPassTest : public PoolTest {
 protected:
  static constexpr u32 kHandlers = 0x80500000u;
  static u32 handler(s32 i) { return kHandlers + 0x10u * u32(i); }

  struct visit {
    s32 index;
    u32 current;
    bool operator==(const visit& o) const { return index == o.index && current == o.current; }
  };
  std::vector<visit> visits;
  std::map<s32, std::function<void()>> actions;

  void SetUp() override {
    PoolTest::SetUp();
    visits.clear();
    actions.clear();
    init();
  }
  // Records 0..n-1 on the active list with handlers of their own, each
  // recording its record and the current-object word, then doing its action.
  void objects(s32 n, u16 flags_of_all = 0x0001) {
    ASSERT_EQ(chain(n), 0);
    for (s32 i = 0; i < n; ++i) {
      set_flags(i, flags_of_all);
      poke32(rec(i) + REC_HANDLER, handler(i));
      stub(handler(i), [this, i](u32) {
        EXPECT_EQ(g::r(g::A0), rec(i));
        visits.push_back({i, peek32(kCurrentObject)});
        auto a = actions.find(i);
        if (a != actions.end()) a->second();
      });
    }
  }
  // A pool routine called from inside a handler.
  s32 nested(u32 routine, u32 a0 = 0, u32 a1 = 0) {
    const u32 ra = g::r(g::RA), pc = kq_pc;
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    EXPECT_TRUE(g::call(routine, 0x80500F00u));
    g::r(g::RA, ra);
    kq_pc = pc;
    return g::rs(g::V0);
  }
  std::vector<visit> ran(ints order) {
    std::vector<visit> v;
    for (s32 i : order) v.push_back({i, rec(i)});
    return v;
  }
  void pass() {
    for (int s = g::S0; s <= g::S7; ++s) g::r(s, 0x5000u + u32(s));
    g::r(g::FP, 0x5FFFu);
    call(kObjectPass);
    for (int s = g::S0; s <= g::S7; ++s) EXPECT_EQ(g::r(s), 0x5000u + u32(s));
    EXPECT_EQ(g::r(g::FP), 0x5FFFu);
  }
};

TEST_F(ObjectPassTest, AnEmptyActiveListChangesNothing) {
  poke32(kCurrentObject, 0x13572468u);
  const auto before = snapshot();
  pass();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(peek32(kCurrentObject), 0x13572468u);
}

TEST_F(ObjectPassTest, LiveRecordsRunInListOrderAndMarkedOnesAreVisitedThenReleased) {
  objects(3);
  EXPECT_EQ(insert_one(0), 3);  // list 0, 3, 1, 2
  poke32(rec(3) + REC_HANDLER, handler(3));
  stub(handler(3), [this](u32) { visits.push_back({3, 0}); });
  set_flags(3, 0x8001);  // marked: visited, not run
  set_flags(2, 0x8000);
  actions[1] = [this] { EXPECT_EQ(peek32(kCurrentObject), rec(1)); };
  pass();
  EXPECT_EQ(visits, ran({0, 1}));
  EXPECT_EQ(peek32(kCurrentObject), rec(2));  // the last record visited
  EXPECT_EQ(active(), (ints{0, 1}));
  const ints f = free_list();
  EXPECT_EQ(ints(f.end() - 2, f.end()), (ints{3, 2}));
  check_lists();
}

TEST_F(ObjectPassTest, RecordsAllocatedDuringTheWalkRunInTheSamePassOrGoBack) {
  objects(2);
  // Record 0 creates two objects: one made live, one left marked.
  actions[0] = [this] {
    const s32 live = nested(kAlloc);
    const s32 left = nested(kAlloc);
    ASSERT_EQ(live, 2);
    ASSERT_EQ(left, 3);
    set_flags(live, 0x0001);
    poke32(rec(live) + REC_HANDLER, handler(9));
    poke32(rec(left) + REC_HANDLER, handler(9));
  };
  stub(handler(9), [this](u32 pc) {
    (void)pc;
    visits.push_back({s32((g::r(g::A0) - kPool) / kRecordSize), peek32(kCurrentObject)});
  });
  pass();
  EXPECT_EQ(visits, ran({0, 1, 2}));
  EXPECT_EQ(active(), (ints{0, 1, 2}));
  EXPECT_EQ(free_list().back(), 3);
  EXPECT_EQ(peek32(kCurrentObject), rec(3));
  check_lists();
}

TEST_F(ObjectPassTest, MarksSetDuringTheWalkStopHandlersAndReleaseAtTheEnd) {
  objects(4);
  // Record 0 marks record 2 ahead of the walk; record 1 marks itself.
  actions[0] = [this] { set_flags(2, u16(flags(2) | 0x8000)); };
  actions[1] = [this] { set_flags(1, u16(flags(1) | 0x8000)); };
  pass();
  EXPECT_EQ(visits, ran({0, 1, 3}));
  EXPECT_EQ(active(), (ints{0, 3}));
  pass();
  EXPECT_EQ(visits, ran({0, 1, 3, 0, 3}));
  check_lists();
}

TEST_F(ObjectPassTest, DeferredMarksSetByAHandlerSkipTheRestAndReleaseAtTheEnd) {
  objects(4);
  set_flags(0, 0x4001);
  set_flags(1, 0x4001);
  set_flags(3, 0x4000);
  actions[0] = [this] { nested(kMarkDeferred); };
  pass();
  EXPECT_EQ(visits, ran({0, 2}));
  EXPECT_EQ(active(), (ints{2}));
  EXPECT_EQ(flags(1), 0xC001u);
  check_lists();
}

TEST_F(ObjectPassTest, AHandlerThatReleasesItsRecordAtOnceEndsTheWalk) {
  objects(3);
  actions[0] = [this] { EXPECT_EQ(nested(kReleaseOne, 0), 0); };
  pass();
  EXPECT_EQ(visits, ran({0}));
  EXPECT_EQ(peek32(kCurrentObject), rec(0));
  EXPECT_EQ(active(), (ints{1, 2}));
  check_lists();
}

TEST_F(ObjectPassTest, AHandlerThatReinitialisesThePoolLeavesNothingToRelease) {
  objects(3);
  actions[0] = [this] { nested(kInit); };
  pass();
  EXPECT_EQ(visits, ran({0}));
  EXPECT_EQ(peek32(kCurrentObject), rec(399));
  EXPECT_EQ(active(), ints{});
  EXPECT_EQ(free_list(), range(0, 399));
}

TEST_F(ObjectPassTest, EachRunOfMarkedRecordsGoesBackWithOneCall) {
  struct Case {
    const char* marks;  // per record in list order: M marked, L live
    std::vector<std::pair<s32, s32>> runs;
  } cases[] = {
      {"LMMML", {{1, 3}}}, {"MLM", {{0, 0}, {2, 2}}},  {"MMMM", {{0, 3}}},
      {"LLL", {}},         {"LMLM", {{1, 1}, {3, 3}}}, {"MLLMM", {{0, 0}, {3, 4}}},
  };
  for (const auto& c : cases) {
    SetUp();
    const s32 n = s32(std::string(c.marks).size());
    ASSERT_EQ(chain(n), 0);
    for (s32 i = 0; i < n; ++i) set_flags(i, c.marks[i] == 'M' ? 0x8000 : 0x0000);  // the empty handler
    std::vector<std::pair<s32, s32>> runs;
    stub(kReleaseRun, [&runs](u32) { runs.push_back({g::rs(g::A0), g::rs(g::A1)}); });
    pass();
    EXPECT_EQ(runs, c.runs) << c.marks;
    TearDown();
  }
}

TEST_F(ObjectPassTest, ReleasedRunsMoveTheListEnds) {
  struct Case {
    const char* marks;
    ints left;
  } cases[] = {{"MMLL", {2, 3}}, {"LLMM", {0, 1}}, {"MLMLM", {1, 3}}, {"MMM", {}}};
  for (const auto& c : cases) {
    SetUp();
    const s32 n = s32(std::string(c.marks).size());
    ASSERT_EQ(chain(n), 0);
    for (s32 i = 0; i < n; ++i) set_flags(i, c.marks[i] == 'M' ? 0x8000 : 0x0000);
    pass();
    EXPECT_EQ(active(), c.left) << c.marks;
    check_lists();
    TearDown();
  }
}

TEST_F(ObjectPassTest, DeferredMarkingMarksOnlyDeferredRecordsAndKeepsBit14) {
  const auto empty = snapshot();
  call(kMarkDeferred);
  EXPECT_EQ(snapshot(), empty);
  ASSERT_EQ(chain(5), 0);
  const u16 in[] = {0x4000, 0x0000, 0x4001, 0x8000, 0x3FFF};
  const u16 out[] = {0xC000, 0x0000, 0xC001, 0x8000, 0x3FFF};
  for (s32 i = 0; i < 5; ++i) set_flags(i, in[i]);
  call(kMarkDeferred);
  for (s32 i = 0; i < 5; ++i) EXPECT_EQ(flags(i), out[i]) << i;
  call(kMarkDeferred);
  for (s32 i = 0; i < 5; ++i) EXPECT_EQ(flags(i), out[i]) << i;
  EXPECT_EQ(active(), range(0, 4));
}

TEST_F(ObjectPassTest, TheEmptyHandlerReturnsAtOnce) {
  const auto before = snapshot();
  g::r(g::A0, rec(3));
  EXPECT_TRUE(run(kEmptyHandler));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(g::r(g::A0), rec(3));
}

// A next index outside the pool ends each walk as the end marker does: the
// pass runs no record past it and releases none, the deferred marking marks
// none; the last record (399) is walked like any other. The head index
// outside the pool is an empty list.
TEST_F(ObjectPassTest, IndicesOutsideThePoolEndTheWalksAsTheEndMarkerDoes) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SetUp();
    objects(3);
    poke16(rec(1) + REC_NEXT, u16(e.index));
    pool_bounds::fill_past_pool();
    set_flags(399, 0x4001);  // deferred: marked by the marking when walked
    poke16(rec(399) + REC_NEXT, u16(kNone));
    poke32(rec(399) + REC_HANDLER, handler(3));
    stub(handler(3), [this](u32) { visits.push_back({399, peek32(kCurrentObject)}); });
    call(kMarkDeferred);
    EXPECT_EQ(flags(399), e.in_pool ? 0xC001 : 0x4001) << e.index;
    set_flags(399, 0x0001);
    pass();
    EXPECT_EQ(visits, e.in_pool ? ran({0, 1, 399}) : ran({0, 1})) << e.index;
    EXPECT_EQ(peek32(kCurrentObject), e.in_pool ? rec(399) : rec(1)) << e.index;
    for (u32 o = 0; o < kRecordSize; o += 4) ASSERT_EQ(peek32(rec(kRecords) + o), 0x01010101u) << e.index;
    TearDown();
  }
  for (const auto& e : pool_bounds::kIndexEdges) {
    if (e.in_pool) continue;
    SetUp();
    objects(2);
    poke16(kActiveHead, u16(e.index));
    pool_bounds::fill_past_pool();
    call(kMarkDeferred);
    pass();
    EXPECT_TRUE(visits.empty()) << e.index;
    for (u32 o = 0; o < kRecordSize; o += 4) ASSERT_EQ(peek32(rec(kRecords) + o), 0x01010101u) << e.index;
    TearDown();
  }
}

using ObjectPassDeathTest = ObjectPassTest;

TEST_F(ObjectPassDeathTest, AHandlerWordThatIsNoCodeEndsAtTheTrap) {
  ASSERT_EQ(alloc(), 0);
  set_flags(0, 0);
  poke32(rec(0) + REC_HANDLER, 0x00001234u);
  EXPECT_EXIT(run(kObjectPass), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] f0 at 0x80030CB8 -> 0x00001234: jump to an address that is no known instruction");
}

}  // namespace
