// What the relay part does after its draw: the decay of its parent's tilt
// source, the part's own event handler, and the relay of an event along the
// active list to the first record that can take it.
#include "guest/testing/pool_bounds.h"
#include "guest/turning_parts/tests/turning_test.h"

using namespace tpt;

namespace {

constexpr u32 kHandler = 0x80700000u;
constexpr s32 kAnchor = 40, kRunning = 50;

class RelayPartTest : public TurningTest {
 protected:
  void SetUp() override {
    TurningTest::SetUp();
    stub(kHandler);
    for (s32 i = kAnchor; i <= kAnchor + 3; ++i) fill(rec(i), 696, 0);
    fill(rec(kRunning), 696, 0);
    // The anchor, then three records on the active list.
    for (s32 i = kAnchor; i < kAnchor + 3; ++i) poke16(rec(i) + REC_NEXT, u16(i + 1));
    poke16(rec(kAnchor + 3) + REC_NEXT, 0xFFFF);
    poke16(kPart + RELAY_ANCHOR, kAnchor);
    for (u32 k = 0; k < 8; ++k) poke32(kPart + PART_ORDER_CODE + 4 * k, 0xD0000000u + k);
  }
  // Which of the records 40..43 and 50 got an event.
  std::vector<s32> takers() {
    std::vector<s32> v;
    for (s32 i : {kAnchor, kAnchor + 1, kAnchor + 2, kAnchor + 3, kRunning})
      if (peek16(rec(i) + PART_REQUESTS) != 0) v.push_back(i);
    return v;
  }
};

TEST_F(RelayPartTest, TheParentsTiltSourceDecaysUnlessPaused) {
  struct decay_case {
    u16 pause, before, after;
  };
  const decay_case cases[] = {
      {1, 1820, 1820}, {1, 0x8000, 0}, {0, 150, 0}, {0, 0x8000, 0x7F38}, {0, 0, 0}, {0, 1, 0}, {0, 1820, 1620},
  };
  for (const decay_case& c : cases) {
    for (s16 look : {s16(0), s16(-1)}) {  // drawn or not
      SetUp();
      poke16(kPause, c.pause);
      poke16(kOwner + TURNING_TILT, c.before);
      poke16(kOwner + OBJ_DRAW_SELECT, u16(look));
      run_part(kRelay);
      EXPECT_EQ(peek16(kOwner + TURNING_TILT), c.after) << c.pause << " " << c.before;
      TearDown();
    }
  }
  // A part that ends early leaves the tilt source and the event alone.
  SetUp();
  poke16(kOwner + OBJ_FRAME_STATE, 0);
  poke16(kOwner + TURNING_TILT, 1820);
  poke16(kPart + PART_REQUESTS, 1);
  run_part(kRelay);
  EXPECT_EQ(peek16(kOwner + TURNING_TILT), 1820);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 1);
}

TEST_F(RelayPartTest, APendingEventGoesToThePartsHandler) {
  for (u32 handler : {0u, kHandler}) {
    SetUp();
    poke16(kPart + PART_REQUESTS, 0x0003);
    poke32(kPart + PART_ROUTINE, handler);
    run_part(kRelay);
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0002);
    EXPECT_EQ(peek16(kOwner + TURNING_TILT), 0x071C);
    EXPECT_EQ(count(kHandler), handler ? 1 : 0);
    if (handler) {
      EXPECT_EQ(calls_of(kHandler)[0].a[0], kPart);
    }
    EXPECT_TRUE(takers().empty());
    TearDown();
  }
  // No event pending: no call, the tilt only decays.
  SetUp();
  poke16(kPart + PART_REQUESTS, 0x0002);
  poke32(kPart + PART_ROUTINE, kHandler);
  run_part(kRelay);
  EXPECT_EQ(count(kHandler), 0);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0002);
  EXPECT_EQ(peek16(kOwner + TURNING_TILT), 0);
}

TEST_F(RelayPartTest, ARelayedEventGoesToTheFirstRecordThatCanTakeIt) {
  struct relay_case {
    const char* what;
    std::array<u16, 3> flags, kinds;
    std::array<u32, 3> handlers;
    s16 anchor_next;  // next index of the anchor
    s32 taker;        // -1: none
  };
  const relay_case cases[] = {
      {"kinds 1, 2 without a handler, 2 with one", {0, 0, 0}, {1, 2, 2}, {0, 0, kHandler}, kAnchor + 1, kAnchor + 3},
      {"a findable record ends the search", {1, 0, 0}, {2, 2, 2}, {0, kHandler, kHandler}, kAnchor + 1, -1},
      {"a record of another kind ends it", {0, 0, 0}, {0, 2, 2}, {0, kHandler, kHandler}, kAnchor + 1, -1},
      {"the anchor is the last record", {0, 0, 0}, {2, 2, 2}, {kHandler, kHandler, kHandler}, -1, -1},
      {"the list ends without a taker", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, kAnchor + 1, -1},
  };
  for (const relay_case& c : cases) {
    SetUp();
    poke16(kOwner + TURNING_SELECT, 0x8000);
    poke16(kPart + PART_REQUESTS, 0x0001);
    poke32(kPart + PART_ROUTINE, kHandler);
    poke16(rec(kAnchor) + REC_NEXT, u16(c.anchor_next));
    for (u32 k = 0; k < 3; ++k) {
      const u32 r = rec(kAnchor + 1 + s32(k));
      poke16(r + REC_FLAGS, c.flags[k]);
      poke16(r + REC_KIND, c.kinds[k]);
      poke32(r + PART_ROUTINE, c.handlers[k]);
      poke32(r + PART_ORDER_TAG, 0xCCCC0004u);
      poke32(r + PART_ORDER_PARAM, 0xCCCC0014u);
    }
    run_part(kRelay);
    EXPECT_EQ(count(kHandler), 0) << c.what;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0);
    if (c.taker < 0) {
      EXPECT_TRUE(takers().empty()) << c.what;
    } else {
      EXPECT_EQ(takers(), (std::vector<s32>{c.taker})) << c.what;
      const u32 q = rec(c.taker);
      EXPECT_EQ(peek16(q + PART_REQUESTS), 1);
      for (u32 off : {0u, 8u, 12u, 16u, 24u}) EXPECT_EQ(peek32(q + PART_ORDER_CODE + off), 0xD0000000u + off / 4);
      EXPECT_EQ(peek32(q + PART_ORDER_TAG), 0xCCCC0004u);
      EXPECT_EQ(peek32(q + PART_ORDER_PARAM), 0xCCCC0014u);
    }
    EXPECT_EQ(peek16(kOwner + TURNING_TILT), 0);  // not set by a relay
    TearDown();
  }
}

TEST_F(RelayPartTest, WithoutAnAnchorTheSearchStartsAfterTheRunningRecord) {
  for (bool findable : {false, true}) {
    SetUp();
    poke16(kOwner + TURNING_SELECT, 0x8000);
    poke16(kPart + PART_REQUESTS, 0x0001);
    poke16(kPart + RELAY_ANCHOR, 0xFFFF);
    poke32(object_pool::kCurrentObject, rec(kRunning));
    poke16(rec(kRunning) + REC_FLAGS, findable ? 1 : 0);
    poke16(rec(kRunning) + REC_NEXT, kAnchor + 3);
    poke16(rec(kAnchor + 3) + REC_KIND, 2);
    poke32(rec(kAnchor + 3) + PART_ROUTINE, kHandler);
    run_part(kRelay);
    EXPECT_EQ(takers(), findable ? std::vector<s32>{kAnchor + 3} : std::vector<s32>{});
    TearDown();
  }
}

// The anchor on both sides of the pool's end: the search starts after the
// pool's last record; an index past the pool, or below 0 other than -1, is no
// anchor: the search starts after the running record. The record past the
// pool would start it elsewhere.
TEST_F(RelayPartTest, AnchorIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    poke16(kOwner + TURNING_SELECT, 0x8000);
    poke16(kPart + PART_REQUESTS, 0x0001);
    poke16(kPart + RELAY_ANCHOR, u16(edge.index));
    poke32(object_pool::kCurrentObject, rec(kRunning));
    poke16(rec(kRunning) + REC_FLAGS, 1);  // the running record can be found
    poke16(rec(kRunning) + REC_NEXT, kAnchor + 3);
    poke16(rec(399) + REC_NEXT, kAnchor + 2);
    poke16(rec(400) + REC_NEXT, kAnchor + 1);
    for (s32 t = 1; t <= 3; ++t) {
      poke16(rec(kAnchor + t) + REC_KIND, 2);
      poke32(rec(kAnchor + t) + PART_ROUTINE, kHandler);
      poke16(rec(kAnchor + t) + REC_NEXT, 0xFFFF);
    }
    run_part(kRelay);
    EXPECT_EQ(takers(), (std::vector<s32>{edge.in_pool ? kAnchor + 2 : kAnchor + 3})) << edge.index;
    TearDown();
  }
}

// A next index of the search on both sides of the pool's end, from the
// anchor and from the running record: the pool's last record, a part with a
// routine, takes the request; an index past the pool, or below 0 other than
// -1, ends the search as the end marker does and nothing takes it, though
// the record past the pool would.
TEST_F(RelayPartTest, NextIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (const bool anchored : {false, true}) {
      SCOPED_TRACE(testing::Message() << edge.index << (anchored ? " from the anchor" : " from the running record"));
      SetUp();
      poke16(kOwner + TURNING_SELECT, 0x8000);
      poke16(kPart + PART_REQUESTS, 0x0001);
      poke16(kPart + RELAY_ANCHOR, u16(anchored ? kAnchor : -1));
      poke32(object_pool::kCurrentObject, rec(kRunning));
      poke16(rec(kRunning) + REC_FLAGS, 1);
      poke16(rec(kAnchor) + REC_NEXT, u16(edge.index));
      poke16(rec(kRunning) + REC_NEXT, u16(edge.index));
      poke16(rec(399) + REC_KIND, 2);
      poke32(rec(399) + PART_ROUTINE, kHandler);
      poke16(rec(399) + REC_NEXT, 0xFFFF);
      pool_bounds::copy_record(399, 400);
      run_part(kRelay);
      EXPECT_EQ(peek16(rec(399) + PART_REQUESTS) != 0, edge.in_pool);
      EXPECT_EQ(peek16(rec(400) + PART_REQUESTS), 0u);
      TearDown();
    }
  }
}

TEST_F(RelayPartTest, TheHandlerCallReturnsToItsSite) {
  std::vector<u32> handler_ra;
  stub(kHandler, [&handler_ra](u32) { handler_ra.push_back(g::r(g::RA)); });
  poke16(kPart + PART_REQUESTS, 0x0001);
  poke32(kPart + PART_ROUTINE, kHandler);
  run_part(kRelay);
  EXPECT_EQ(handler_ra, (std::vector<u32>{0x8005A2B0u}));
}

using RelayPartDeathTest = RelayPartTest;

TEST_F(RelayPartDeathTest, AHandlerThatNamesNoCodeStopsAtTheCoresTrap) {
  poke16(kPart + PART_REQUESTS, 0x0001);
  poke32(kPart + PART_ROUTINE, 0x00001230u);
  g::r(g::A0, kPart);
  EXPECT_EXIT(run(kRelay), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

}  // namespace
