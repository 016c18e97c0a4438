// The animated part: rest pose, track open (mirrored entry) and play with
// the mirror, the pose in the mount frame, the draw with its callback and
// spawn requests, and sound 0xC2 on the rising edge of the root's flag for
// the nearer cabinet, with the flag's frame count.
#include "guest/cued_animated_parts/cued_animated_parts.h"
#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/testing/part_pose_checks.h"

using namespace spt;
namespace cap = cued_animated_parts;
using cap::PART_ROUTINE;
using cap::PART_FLAG_FRAMES;
using cap::PART_FLAG_SEEN;
using cap::PART_REQUESTS;
using cap::PART_TRACK_STATE;
using cap::PART_NO;
using cap::PART_TRACK_MIRROR;
using cap::OBJ_TRACK_FRAME;
using cap::OBJ_PART_CONTROL;
using cap::REC_ID;
using cap::OBJ_DRAW_FLAGS;
using cap::OBJ_TRACK_BANK;

namespace {

constexpr u32 kAnimated = 0x800EFFB4u;
constexpr u32 kCallback = 0x80123450u;
constexpr u32 kSoundSetAddr = 0x80500000u;
const u32 kPlayer0 = player_record::record(0), kPlayer1 = player_record::record(1);

class AnimatedPartTest : public SpinningTest {
 protected:
  vec3 track_off{100, 200, 300};
  std::array<u16, 3> track_ang{0, 0, 0};
  void SetUp() override {
    SpinningTest::SetUp();
    for (u32 a : {cap::kTrackOpen, cap::kTrackEval, cap::kSpawnFollower, cap::kSoundRequest, kCallback})
      stub(a, [this, a](u32) { order.push_back(a); });
    stub(cap::kTrackEval, [this](u32) {
      order.push_back(cap::kTrackEval);
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_off[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, track_ang[k]);
    });
    stub_ret(cap::kSoundCodePick, 0x000180C2u);
    pokef(cap::kOffsetScale, 1.0f / 16384.0f);
    poke32(kRoot + OBJ_TRACK_BANK, 0x80600000u);
    poke16(kRoot + OBJ_TRACK_FRAME, 0xFFFB);
    poke16(kRoot + REC_ID, 0xFFFE);
    poke16(kPart + PART_TRACK_STATE, 1);
    poke16(kPart + PART_NO, 3);
    poke16(kPart + PART_TRACK_MIRROR, 4);
    poke32(kPart + PART_ROUTINE, kCallback);
    poke32(prog::kSoundSet, kSoundSetAddr);
    poke16(kSoundSetAddr + 4, 1);
  }
};

TEST_F(AnimatedPartTest, RestPoseKeepsTheSoundState) {
  poke16(kRoot + OBJ_FRAME_STATE, 0);
  poke16(kRoot + OBJ_DRAW_FLAGS, 0x0800);
  poke16(kPart + PART_FLAG_SEEN, 0x0800);
  poke16(kPart + PART_FLAG_FRAMES, 5);
  poke16(kPart + PART_REQUESTS, 3);
  set_pos(kPart + PART_POS, {1, 2, 3});
  run_part(kAnimated);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{0, 0, 0}));
  EXPECT_EQ(get_mat(kPart + PART_MATRIX), kIdentity);
  EXPECT_EQ(peek16(kPart + PART_FLAG_SEEN), 0x0800);
  EXPECT_EQ(peek16(kPart + PART_FLAG_FRAMES), 5);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 3);
}

TEST_F(AnimatedPartTest, TrackOpenAndPlayFollowTheMirror) {
  struct track_case {
    s16 pose;
    bool mirror;
    u32 entry;  // 0: no open
    vec3 offset;
    std::array<u16, 3> angles;
  };
  const track_case cases[] = {
      {1, false, 3, {100, 200, 300}, {0x10, 0x20, 0x30}},
      {1, true, 4, {-100, 200, 300}, {0x10, 0xFFE0, 0xFFD0}},
      {2, true, 0, {-100, 200, 300}, {0x10, 0xFFE0, 0xFFD0}},
      {-1, false, 0, {100, 200, 300}, {0x10, 0x20, 0x30}},
  };
  for (const track_case& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.pose));
    poke16(kRoot + OBJ_PART_CONTROL, c.mirror ? 0x0002 : 0x0001);
    track_ang = {0x10, 0x20, 0x30};
    run_part(kAnimated);
    SCOPED_TRACE(testing::Message() << "pose " << c.pose << " mirror " << c.mirror);
    ASSERT_EQ(count(cap::kTrackOpen), c.entry ? 1 : 0);
    if (c.entry) {
      const auto op = calls_of(cap::kTrackOpen)[0];
      EXPECT_EQ(op.a[0], 0x80600000u);
      EXPECT_EQ(op.a[1], c.entry);
      EXPECT_EQ(op.a[2], kPart + PART_TRACK_STATE);
      EXPECT_EQ(op.a[3], kStackTop - 56 + 28);
    }
    ASSERT_EQ(count(cap::kTrackEval), 1);
    const auto ev = calls_of(cap::kTrackEval)[0];
    EXPECT_EQ(ev.a[0], 0xFFFFFFFBu);
    EXPECT_EQ(ev.a[1], kPart + PART_TRACK_STATE);
    EXPECT_EQ(ev.a[2], kPart + PART_OFFSET);
    EXPECT_EQ(ev.a[3], kPart + PART_ANGLES);
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), c.offset);
    EXPECT_EQ(peek16(kPart + PART_ANGLES), c.angles[0]);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), c.angles[1]);
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Z), c.angles[2]);
    TearDown();
  }
}

TEST_F(AnimatedPartTest, PoseInTheMountFrame) {
  for (bool own_mount : {false, true}) {
    SetUp();
    if (own_mount) {
      poke16(kPart + PART_PARENT, kMountIndex);
      set_pos(kMount + PART_POS, {1000, 2000, 3000});
      set_mat(kMount + PART_MATRIX, kCycle);
      set_mat(kRoot + OBJ_WORLD_MATRIX, kIdentity);
    } else {
      set_mat(kRoot + OBJ_WORLD_MATRIX, kCycle);
    }
    run_part(kAnimated);
    // Zero angles: the orientation is the mount's; the cycle takes z into x, x into y, y into z.
    EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{1300, 2100, 3200})) << own_mount;
    EXPECT_EQ(get_mat(kPart + PART_MATRIX), kCycle);
    TearDown();
  }
}

TEST_F(AnimatedPartTest, DrawCallbackAndSpawnRequests) {
  struct req_case {
    s16 model;
    u16 track;
    u16 req;
    u32 callback;
    std::vector<u32> calls;
    u16 req_after;
  };
  const u32 kEval = cap::kTrackEval, kSpawn = cap::kSpawnFollower;
  const req_case cases[] = {
      {200, 1, 0, kCallback, {kEval, kModelPacket}, 0},
      {200, 1, 3, kCallback, {kEval, kModelPacket, kCallback, kSpawn}, 0},  // callback first, then spawn
      {127, 1, 1, kCallback, {}, 1},                                        // not played, request pending
      {127, 1, 3, kCallback, {kEval, kSpawn}, 1},                           // played for the spawn, not drawn
      {128, 1, 1, 0, {kEval, kModelPacket}, 0},                             // no callback word: bit cleared
      {200, 0, 3, kCallback, {kSpawn}, 1},                                  // no track: only the spawn
  };
  for (const req_case& c : cases) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_TRACK_STATE, c.track);
    poke16(kPart + PART_REQUESTS, c.req);
    poke32(kPart + PART_ROUTINE, c.callback);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    set_pos(kPart + PART_POS, {7, 8, 9});
    run_part(kAnimated);
    SCOPED_TRACE(testing::Message() << "model " << c.model << " req " << c.req);
    EXPECT_EQ(order, c.calls);
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.req_after);
    if (count(kCallback)) {
      EXPECT_EQ(calls_of(kCallback)[0].a[0], kPart);
    }
    if (count(kSpawn)) {
      const auto sp = calls_of(kSpawn)[0];
      EXPECT_EQ(sp.a[0], kPart);
      EXPECT_EQ(sp.a[1], kRoot);
      EXPECT_EQ(sp.a[2], kRoot);
    }
    if (c.calls.empty()) {
      EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{7, 8, 9}));
    }
    TearDown();
  }
}

TEST_F(AnimatedPartTest, CallbackClearingTheSpawnBitPreventsTheSpawn) {
  poke16(kPart + PART_REQUESTS, 3);
  stub(kCallback, [](u32) { g::wr16(g::r(g::A0) + PART_REQUESTS, 0); });
  run_part(kAnimated);
  EXPECT_EQ(count(kCallback), 1);
  EXPECT_EQ(count(cap::kSpawnFollower), 0);
}

// No track is open, so the pose stays as the test sets it: position
// (100, 200, 300), third row (1, -2, 3): sound point (104, 192, 312).
TEST_F(AnimatedPartTest, SoundOnTheRisingEdgeForTheNearerCabinet) {
  const vec3 s = {104, 192, 312};
  struct sound_case {
    u16 signals;
    u16 seen, frames;
    u32 local;
    vec3 d0, d1;  // player records' offsets from the sound point
    u16 sw;
    bool request;
    u16 seen_after, frames_after, signals_after;
  };
  const sound_case cases[] = {
      {0x0801, 0x800, 12, 0, {3, 4, 0}, {0, 0, 9}, 1, false, 0x800, 13, 0x0801},  // held: counts, silent
      {0x0001, 0x800, 12, 0, {3, 4, 0}, {0, 0, 9}, 1, false, 0, 0, 0x0001},       // flag clear: both reset
      {0x0800, 0, 0, 0, {3, 4, 0}, {0, 0, 9}, 1, true, 0x800, 1, 0x0800},         // rising edge, nearer
      {0x0800, 0, 0, 0, {3, 4, 0}, {0, 0, 5}, 1, true, 0x800, 1, 0x0800},         // a tie requests
      {0x0800, 0, 0, 0, {3, 4, 0}, {0, 0, 4}, 1, false, 0x800, 1, 0x0800},        // the other is nearer
      {0x0800, 0, 0, 1, {3, 4, 0}, {0, 0, 4}, 1, true, 0x800, 1, 0x0800},         // ... unless it is this one
      {0x0800, 0, 0, 1, {3, 4, 0}, {0, 0, 9}, 1, false, 0x800, 1, 0x0800},        // this one farther than player 0
      // Offsets off every axis, so that each square shows: 4 + 36 + 9 = 49 against 36.
      {0x0800, 0, 0, 0, {2, 6, 3}, {0, 0, 6}, 1, false, 0x800, 1, 0x0800},
      {0x0800, 0, 0, 0, {0, 0, 6}, {2, 6, 3}, 1, true, 0x800, 1, 0x0800},
      {0x0800, 0, 0, 0, {3, 4, 0}, {0, 0, 9}, 0, false, 0x800, 1, 0x0800},  // switch off
      {0x0800, 0x800, 31, 0, {3, 4, 0}, {0, 0, 9}, 1, false, 0x800, 32, 0x0800},
      {0x0800, 0x800, 32, 0, {3, 4, 0}, {0, 0, 9}, 1, false, 0, 33, 0x0000},  // 33rd frame clears the flag
      {0x0800, 0, 33, 0, {3, 4, 0}, {0, 0, 9}, 1, true, 0, 34, 0x0000},       // raised again: edge, cleared again
  };
  for (const sound_case& c : cases) {
    SetUp();
    poke16(kPart + PART_TRACK_STATE, 0);
    set_pos(kPart + PART_POS, {100, 200, 300});
    set_mat(kPart + PART_MATRIX, {9, 9, 9, 9, 9, 9, 1, -2, 3});
    poke16(kRoot + OBJ_DRAW_FLAGS, c.signals);
    poke16(kPart + PART_FLAG_SEEN, c.seen);
    poke16(kPart + PART_FLAG_FRAMES, c.frames);
    poke32(player_record::kLocalIndex, c.local);
    set_pos(kPlayer0, {s[0] + c.d0[0], s[1] + c.d0[1], s[2] + c.d0[2]});
    set_pos(kPlayer1, {s[0] + c.d1[0], s[1] + c.d1[1], s[2] + c.d1[2]});
    poke16(kSoundSetAddr + 4, c.sw);
    std::vector<vec3> points;
    stub(cap::kSoundRequest, [&](u32) { points.push_back(get_pos(g::r(g::A1))); });
    run_part(kAnimated);
    SCOPED_TRACE(testing::Message() << std::hex << "signals " << c.signals << " seen " << c.seen << " frames "
                                    << c.frames << " local " << c.local);
    ASSERT_EQ(count(cap::kSoundRequest), c.request ? 1 : 0);
    if (c.request) {
      EXPECT_EQ(calls_of(cap::kSoundCodePick)[0].a[0], 0xC2u);
      const auto rq = calls_of(cap::kSoundRequest)[0];
      EXPECT_EQ(rq.a[0], 0xFFFF80C2u);
      EXPECT_EQ(rq.a[1], kStackTop - 56 + 16);
      EXPECT_EQ(rq.a[2], 0u);
      EXPECT_EQ(rq.a[3], 0xFFFFFFFEu);
      EXPECT_EQ(points[0], s);
    }
    EXPECT_EQ(peek16(kPart + PART_FLAG_SEEN), c.seen_after);
    EXPECT_EQ(peek16(kPart + PART_FLAG_FRAMES), c.frames_after);
    EXPECT_EQ(peek16(kRoot + OBJ_DRAW_FLAGS), c.signals_after);
    TearDown();
  }
}

// Track angles that turn all three axes, mirrored or not, on the root's
// frame and on a separate mount's, each with no zero, one or symmetric
// element and different from the other, and an offset scale that is no
// power of two: every term of the pose.
TEST_F(AnimatedPartTest, PoseTurnedOnEveryAxisOnEitherFrame) {
  const fixture::part_pose_layout L = {kPart,
                                       kRoot,
                                       kMount,
                                       cap::kOffsetScale,
                                       PART_PARENT,
                                       kRootIndex,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       prog::kSineTable,
                                       PART_POS,
                                       PART_MATRIX};
  fixture::check_part_pose(
      L,
      [this] {
        SetUp();
        poke16(kPart + PART_PARENT, kMountIndex);
        stub(cap::kTrackEval, [](u32) { fixture::write_track_pose(); });
      },
      [this] {
        g::r(g::A0, kPart);
        return run(kAnimated);
      },
      [this] { TearDown(); });
}

}  // namespace
