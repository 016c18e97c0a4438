// The track object's entry: release and skip gates, the object update, the
// status of the call, the ordinary and the peer-driven frame step, and the
// start pass's run flags, track opening and defaults.
#include <gtest/gtest.h>

#include "guest/testing/pool_bounds.h"
#include "guest/track_objects/tests/track_test.h"

using namespace track_test;

namespace {
class TrackObjectTest : public TrackTest {};
}  // namespace

TEST_F(TrackObjectTest, GatesWaitForAnUnpausedCall) {
  struct Case {
    bool paused;
    u32 mode;
    s16 skip, companion;
    u32 behaviour;
    u16 own_flags, comp_flags;  // pool flags afterwards
    s16 skip_after, status;
    int updates;
    s16 frame;  // frame afterwards (starts at 4)
  } cases[] = {
      // Release: the companion, then the record itself; nothing else.
      {false, OBJF_REMOVE, 0, 11, 1, 0x8000, 0x8000, 0, 0, 0, 4},
      {false, OBJF_REMOVE, 2, -1, 1, 0x8000, 0, 2, 0, 0, 4},
      // Skip once: cleared, no update.
      {false, 0, 3, -1, 1, 0, 0, 0, 0, 0, 4},
      // Update only with a behaviour word; the frame moves.
      {false, 0, 0, -1, 1, 0, 0, 0, 2, 1, 5},
      {false, 0, 0, -1, 0, 0, 0, 0, 2, 0, 5},
      // Paused: no gate, status 2 for the open track, frame stands.
      {true, OBJF_REMOVE, 3, 11, 1, 0, 0, 3, 2, 0, 4},
  };
  for (const auto& c : cases) {
    SetUp();
    open_track(10);
    poke16(kPause, c.paused);
    poke32(rec + OBJ_STATE_FLAGS, c.mode | OBJF_ONE_FRAME);
    poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke16(rec + OBJ_COMPANION, u16(c.companion));
    poke32(rec + REC_DESCRIPTOR, c.behaviour);
    poke16(rec + OBJ_TRACK_FRAME, 4);
    poke16(rec + OBJ_FRAME_STATE, 7);
    run_track();
    EXPECT_EQ(peek16(rec + REC_FLAGS), c.own_flags);
    EXPECT_EQ(peek16(pool_record(11) + REC_FLAGS), c.comp_flags);
    EXPECT_EQ(h(OBJ_SKIP_UPDATE), c.skip_after);
    EXPECT_EQ(h(OBJ_FRAME_STATE), c.status);
    EXPECT_EQ(count(kObjectUpdate), c.updates);
    if (c.updates) {
      EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], rec + OBJ_STATE_FLAGS);
    }
    EXPECT_EQ(h(OBJ_TRACK_FRAME), c.frame);
    // Bit 0x10000 goes only at the end of an unpaused call that ran through.
    EXPECT_EQ((peek32(rec + OBJ_STATE_FLAGS) & OBJF_ONE_FRAME) != 0, c.paused || c.own_flags || c.skip);
    TearDown();
  }
}

TEST_F(TrackObjectTest, TheUpdateMayStartARun) {
  poke32(rec + REC_DESCRIPTOR, 1);
  on_update = [this] { poke32(rec + OBJ_STATE_FLAGS, peek32(rec + OBJ_STATE_FLAGS) | OBJF_START_ACTION); };
  run_track();
  EXPECT_EQ(count(kTrackOpen), 1);
  EXPECT_EQ(h(OBJ_FRAME_STATE), 1);
  EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS) & OBJF_START_ACTION, 0u);
}

TEST_F(TrackObjectTest, FrameStepHoldsInHoldAndTrailMode) {
  struct Case {
    u32 mode;
    u16 flags;
    s16 frame;
  } cases[] = {{0, 0, 5}, {0, PARTC_HOLD, 4}, {TRACKF_TRAIL, 0, 4}, {0, PARTC_TWO_FRAMES, 6}};
  for (const auto& c : cases) {
    SetUp();
    open_track(30);
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    poke16(rec + OBJ_PART_CONTROL, c.flags);
    poke16(rec + OBJ_TRACK_FRAME, 4);
    run_track();
    EXPECT_EQ(h(OBJ_TRACK_FRAME), c.frame) << c.mode << " " << c.flags;
    TearDown();
  }
}

TEST_F(TrackObjectTest, PausedOrdinaryObjectReturnsBeforeTheStart) {
  poke16(kPause, 1);
  poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION);
  poke16(rec + OBJ_TRACK_FRAME, 4);
  run_track();
  EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS), OBJF_START_ACTION);
  EXPECT_EQ(count(kTrackOpen), 0);
  EXPECT_EQ(count(kRotYXZ), 0);
  EXPECT_EQ(h(OBJ_TRACK_FRAME), 4);
}

TEST_F(TrackObjectTest, PeerDrivenFrameFollowsTheOtherCabinet) {
  struct Case {
    s32 timeout;
    u16 peer;
    bool start;
    s16 frame, last, prev, speed, peer_last;
    s16 frame2, last2, prev2, speed2, peer_last2;
  } cases[] = {
      // Speed grows with the peer value in the direction of the last step.
      {1, 102, false, 10, 10, 7, 3, 100, 15, 15, 10, 5, 102},
      {1, 101, false, 10, 8, 10, -2, 100, 7, 7, 8, -3, 101},
      // No previous direction: the speed stands.
      {1, 150, false, 10, 9, 9, 2, 100, 12, 12, 9, 2, 150},
      // The link timed out: p = 0.
      {0, 150, false, 10, 10, 7, 3, 100, 1, -87, 10, -97, 0},
      // A start resets the speed state.
      {1, 40, true, 5, 9, 3, 6, 2, 5, 5, 5, 0, 40},
      // Below 1: frame 1, frame_last keeps the raw value.
      {1, 100, false, 1, 3, 5, -2, 100, 1, -1, 3, -2, 100},
      // On the lower bound: 0 becomes 1, 1 stays 1.
      {1, 100, false, 2, 3, 5, -2, 100, 1, 0, 3, -2, 100},
      {1, 100, false, 3, 3, 5, -2, 100, 1, 1, 3, -2, 100},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, 1);  // runs while paused too
    poke32(kLinkTimeout, u32(c.timeout));
    poke16(kLinkFrameAt, c.peer);
    poke32(rec + OBJ_STATE_FLAGS, OBJF_LINK_FED | (c.start ? u32(OBJF_START_ACTION) : 0u));
    poke16(rec + OBJ_TRACK_FRAME, u16(c.frame));
    poke16(rec + OBJ_FRAME_LAST, u16(c.last));
    poke16(rec + OBJ_FRAME_PREV, u16(c.prev));
    poke16(rec + OBJ_FRAME_SPEED, u16(c.speed));
    poke16(rec + OBJ_PEER_LAST, u16(c.peer_last));
    frame_count = 100;
    open_track(100);
    run_track();
    EXPECT_EQ(h(OBJ_TRACK_FRAME), c.frame2) << c.peer;
    EXPECT_EQ(h(OBJ_FRAME_LAST), c.last2);
    EXPECT_EQ(h(OBJ_FRAME_PREV), c.prev2);
    EXPECT_EQ(h(OBJ_FRAME_SPEED), c.speed2);
    EXPECT_EQ(h(OBJ_PEER_LAST), c.peer_last2);
    EXPECT_TRUE(evals.empty());  // never evaluated
    TearDown();
  }
}

TEST_F(TrackObjectTest, StartRebuildsTheRunFlags) {
  struct Case {
    u32 mode;
    u16 flags2, extra, flags_before;
    u16 flags, flags2_after;
  } cases[] = {
      {0, 0, 0, 0x7F, 0x40, 0},
      {TRACKF_TWO_FRAMES | TRACKF_TURN | TRACKF_END_POINT | TRACKF_SCALE, 0x2000, 0, 0, 0x1F, 0x2000},
      {0, 0, 0x0002, 0, 0x02, 0x2000},
      {0, 0x04C0, 0, 0, 0, 0x0400},
      {0, 0, 0x0060, 0, 0x40, 0},  // landing is decided again and dropped
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION | c.mode);
    poke16(rec + OBJ_DRAW_FLAGS, c.flags2);
    poke16(rec + OBJ_EXTRA_MODE, c.extra);
    poke16(rec + OBJ_PART_CONTROL, c.flags_before);
    poke16(rec + OBJ_TRACK_SELECT, 0);  // no track: nothing else runs
    run_track();
    EXPECT_EQ(peek16(rec + OBJ_PART_CONTROL) & ~PARTC_END_POINT, c.flags & ~PARTC_END_POINT) << c.mode;
    EXPECT_EQ(peek16(rec + OBJ_DRAW_FLAGS), c.flags2_after);
    EXPECT_EQ(peek16(rec + OBJ_EXTRA_MODE), 0);
    EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS) & OBJF_START_ACTION, 0u);
    TearDown();
  }
}

TEST_F(TrackObjectTest, StartOpensTheSelectedTrack) {
  struct Case {
    u16 select;
    bool opened;
  } cases[] = {{0x0400, false}, {0x0338, true}, {0x0339, false}, {0x0007, true}, {0x3007, true}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kBankTableA + 8 * (c.select & 0x3FF), 0x80123450u);
    poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION);
    poke16(rec + OBJ_TRACK_SELECT, c.select);
    poke16(rec + OBJ_TRACK_ENTRY, 0xFFFE);
    poke32(rec + OBJ_TRACK_BANK, 0xCAFEF00Du);
    poke16(rec + OBJ_TRACK_STATE, 0x1234);
    poke16(rec + OBJ_TRACK_STATE + 2, 0x5678);
    poke16(rec + OBJ_FRAME_COUNT, 77);
    poke16(rec + OBJ_TURN_STEP, 9);
    poke16(rec + OBJ_POS_STEP + 2, 9);
    poke32(rec + OBJ_HEIGHT_OFFSET, 9);
    for (u32 i = 0; i < 3; ++i) poke32(rec + OBJ_TRACK_SCALE + 4 * i, 0x12345678u);
    frame_count = 10;
    run_track();
    ASSERT_EQ(count(kTrackOpen), c.opened ? 1 : 0) << c.select;
    if (c.opened) {
      const auto call = calls_of(kTrackOpen)[0];
      EXPECT_EQ(call.a[0], 0x80123450u);
      EXPECT_EQ(call.a[1], 0xFFFFFFFEu);
      EXPECT_EQ(call.a[2], rec + OBJ_TRACK_STATE);
      EXPECT_EQ(call.a[3], rec + OBJ_FRAME_COUNT);
      EXPECT_EQ(peek32(rec + OBJ_TRACK_BANK), 0x80123450u);
      EXPECT_EQ(h(OBJ_FRAME_STATE), 1);
      EXPECT_EQ(h(OBJ_TRACK_FRAME), 1);
    } else {
      EXPECT_EQ(peek32(rec + OBJ_TRACK_BANK), 0xCAFEF00Du);
      EXPECT_EQ(peek16(rec + OBJ_TRACK_STATE), 0);
      EXPECT_EQ(peek16(rec + OBJ_TRACK_STATE + 2), 0);
      EXPECT_EQ(h(OBJ_FRAME_STATE), 0);
      // Frame 1 from the start, clamped to frame_count - 1 = -1.
      EXPECT_EQ(h(OBJ_TRACK_FRAME), -1);
      EXPECT_TRUE(evals.empty());
    }
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(rec + OBJ_TRACK_SCALE + 4 * i), f32(1.0f));
    EXPECT_EQ(h(OBJ_TURN_STEP), 0);
    EXPECT_EQ(h(OBJ_POS_STEP + 2), 0);
    EXPECT_EQ(peek32(rec + OBJ_HEIGHT_OFFSET), 0u);
    TearDown();
  }
}

TEST_F(TrackObjectTest, PeerDrivenStartStopsAfterTheDefaults) {
  poke32(rec + OBJ_STATE_FLAGS, OBJF_LINK_FED | OBJF_START_ACTION | TRACKF_SCALE | TRACKF_HEADING | TRACKF_TRAIL);
  poke16(rec + TRACK_TARGET, 4);
  poke16(rec + OBJ_COMPANION, 11);
  poke16(rec + OBJ_TRACK_FRAME, 6);
  run_track();
  EXPECT_EQ(peek32(rec + OBJ_TRACK_SCALE), f32(1.0f));  // no scale
  EXPECT_TRUE(evals.empty());                           // no heading alignment
  EXPECT_EQ(count(kAlloc), 0);
  EXPECT_EQ(peek16(pool_record(11) + REC_FLAGS), 0);
  EXPECT_EQ(h(OBJ_TRACK_FRAME), 6);
  EXPECT_EQ(h(OBJ_FRAME_STATE), 1);
}

TEST_F(TrackObjectTest, ReleaseBranchResetsTheFrame) {
  struct Case {
    s16 companion, skip;
    s16 frame;
  } cases[] = {{11, 0, 1}, {11, 3, 0}, {-1, 0, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke32(rec + OBJ_STATE_FLAGS, OBJF_START_ACTION);
    poke16(rec + OBJ_COMPANION, u16(c.companion));
    if (c.skip) {
      // skip_once is read by the release branch only after the gate passed:
      // the update sets it.
      poke32(rec + REC_DESCRIPTOR, 1);
      on_update = [this, c] { poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip)); };
    }
    frame_count = 10;
    run_track();
    EXPECT_EQ(h(OBJ_COMPANION), -1);
    EXPECT_EQ(peek16(pool_record(11) + REC_FLAGS), c.companion >= 0 ? 0x8000 : 0);
    EXPECT_EQ(evals, std::vector<s32>{c.frame});
    EXPECT_EQ(h(OBJ_SKIP_UPDATE), 0);  // cleared at the close
    TearDown();
  }
}

// The companion index on both sides of the pool's end, on the removal gate
// and on the release branch: the pool's last record is released with the
// object; an index past the pool, or below 0 other than -1, is no companion:
// nothing past the pool is marked, and the index stays as it was.
TEST_F(TrackObjectTest, CompanionIndexAtThePoolsEnd) {
  for (bool removal : {true, false}) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      open_track(10);
      pool_bounds::fill_past_pool();
      poke32(rec + OBJ_STATE_FLAGS, removal ? OBJF_REMOVE : OBJF_START_ACTION);
      poke16(rec + OBJ_COMPANION, u16(edge.index));
      frame_count = 10;
      run_track();
      EXPECT_EQ(peek16(pool_record(399) + REC_FLAGS), edge.in_pool ? 0x8000 : 0) << edge.index << " " << removal;
      EXPECT_EQ(peek16(pool_record(400) + REC_FLAGS), 0x0101u) << edge.index;
      if (!removal) {
        EXPECT_EQ(h(OBJ_COMPANION), edge.in_pool ? -1 : edge.index) << edge.index;
      }
      TearDown();
    }
  }
}
