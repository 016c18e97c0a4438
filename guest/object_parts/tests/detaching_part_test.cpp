// The detaching part: flags, pose modes, track and mirror, the pose on the
// parent's or the root's frame, the model gate, the one-shot hook and detach
// requests, and the falling piece with the angles read off the part's matrix.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"

using namespace object_parts;

namespace {

const u32 kRoot = pool_record(130), kPart = pool_record(131), kParent = pool_record(132);
constexpr s32 kNew = 133;
const u32 kNewRec = pool_record(kNew);
constexpr u32 kBank = 0x80260000u, kHook = 0x80250000u;
constexpr u32 kSp = 0x803F0000u - 104;

class DetachingPartTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  std::vector<s16> world{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    world = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
    stub_ret(kAlloc, kNew);
    stub(kTrackOpen);
    // The evaluation leaves the offset (100, -200, 60) and zero angles.
    stub(kTrackEval, [](u32) {
      g::wr32(g::r(g::A2), 100);
      g::wr32(g::r(g::A2) + 4, u32(-200));
      g::wr32(g::r(g::A2) + 8, 60);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, 0);
    });
    stub(kModelPacket);
    stub(kHook);
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::f(12));
    });
    poke16(sine_table::kSineTable, 0);
    poke16(sine_table::kSineTable + 2 * 0x4000, 0x4000);
    fill(kRoot, kRecordSize, 0xCC);
    fill(kPart, kRecordSize, 0xDD);
    fill(kParent, kRecordSize, 0xBB);
    fill(kNewRec, kRecordSize, 0xEE);
    poke16(kRoot + REC_FLAGS, 0);
    poke16(kParent + REC_FLAGS, 0);
    poke16(kRoot + REC_ID, 0xFEDC);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    poke16(kRoot + OBJ_PART_CONTROL, 0);
    poke32(kRoot + OBJ_TRACK_BANK, kBank);
    poke16(kRoot + OBJ_TRACK_FRAME, 9);
    poke16(kPart + REC_FLAGS, 0x4006);
    poke16(kPart + PART_OWNER, 130);
    poke16(kPart + PART_PARENT, 132);
    poke16(kPart + PART_MODEL, 128);
    poke16(kPart + PART_REQUESTS, 0);
    poke16(kPart + DETACH_FINISHED, 0);
    poke32(kPart + PART_ROUTINE, kHook);
    poke16(kPart + PART_NO, 0x31);
    poke16(kPart + PART_TRACK_MIRROR, 0x32);
    poke32(kParent + PART_POS, 1000);
    poke32(kParent + PART_POS + 4, 2000);
    poke32(kParent + PART_POS + 8, 3000);
    const s16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000};
    for (u32 i = 0; i < 9; ++i) poke16(kParent + PART_MATRIX + 2 * i, u16(m[i]));
    for (u32 i = 0; i < 3; ++i) poke32(kRoot + OBJ_WORLD_POS + 4 * i, 7000 + i);
    for (u32 i = 0; i < 9; ++i) poke16(kRoot + OBJ_WORLD_MATRIX + 2 * i, u16(i % 4 == 0 ? 0x4000 : 0));
    pokef(kDetachScale, 1.0f / 16384.0f);
    const u32 triples[4] = {kDetachTurnZ0, kDetachTurnY, kDetachTurnZ, kDetachTurnX};
    // (multiplier, divisor, split) of each, every one its own.
    const float conv[4][3] = {
        {66.0f, 3.0f, 32768.0f}, {70.0f, 5.0f, 40000.0f}, {72.0f, 9.0f, 50000.0f}, {77.0f, 11.0f, 60000.0f}};
    for (u32 c = 0; c < 4; ++c)
      for (u32 i = 0; i < 3; ++i) pokef(triples[c] + 4 * i, conv[c][i]);
  }
  // A detach run with the part's world matrix forced to `world` (the pose
  // step is skipped by a track that leaves the part at the root's identity).
  bool step() {
    g::r(g::A0, kPart);
    for (int r = g::S0; r <= g::S6; ++r) g::r(r, 0x100 + r);
    g::f(20, g::fs::of_bits(0x11111111u));
    g::f(22, g::fs::of_bits(0x22222222u));
    const bool ok = run(kDetachingPart);
    for (int r = g::S0; r <= g::S6; ++r) EXPECT_EQ(g::r(r), u32(0x100 + r));
    EXPECT_EQ(g::f(20).bits, 0x11111111u);
    EXPECT_EQ(g::f(22).bits, 0x22222222u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  // The part sits on the root's identity frame with zero offset, so its world
  // matrix is the root matrix given here.
  void world_matrix(std::vector<s16> w) {
    poke16(kPart + PART_PARENT, 130);
    for (u32 i = 0; i < 9; ++i) poke16(kRoot + OBJ_WORLD_MATRIX + 2 * i, u16(w[i]));
    stub(kTrackEval, [](u32) {
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A2) + 4 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, 0);
    });
  }
  s16 h(u32 a) { return s16(peek16(a)); }
};

TEST_F(DetachingPartTest, PosedOnTheParentsFrameAndDrawn) {
  ASSERT_TRUE(step());
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x4006);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kModelPacket}));
  const auto ev = calls_of(kTrackEval)[0];
  EXPECT_EQ(ev.a[0], 9u);
  EXPECT_EQ(ev.a[1], kPart + PART_TRACK_STATE);
  EXPECT_EQ(s32(peek32(kPart + PART_POS)), 900);
  EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), 2100);
  EXPECT_EQ(s32(peek32(kPart + PART_POS + 8)), 3060);
  const s16 want[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(h(kPart + PART_MATRIX + 2 * i), want[i]) << i;
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(d.a[0], 128u);
  EXPECT_EQ(d.a[1], kPart + PART_POS);
  EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
}

// Track angles that turn all three axes, mirrored or not, on a parent's and
// a root's frame with no zero, one or mirrored element (different from each
// other): every term of the world position and orientation.
TEST_F(DetachingPartTest, TurnedOnEveryAxisOnEitherFrameMirroredOrNot) {
  const fixture::part_pose_layout L = {kPart,
                                       kRoot,
                                       kParent,
                                       kDetachScale,
                                       PART_PARENT,
                                       130,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       sine_table::kSineTable,
                                       PART_POS,
                                       PART_MATRIX};
  fixture::check_part_pose(
      L,
      [this] {
        SetUp();
        stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
      },
      [this] { return step(); }, [this] { TearDown(); });
}

TEST_F(DetachingPartTest, ModesFlagsMirrorAndModel) {
  struct mcase {
    const char* what;
    s16 mode, model;
    u16 mirror, root_flags, req;
    std::vector<u32> calls;
  };
  const mcase cases[] = {
      {"released", 1, 128, 0, 0x8000, 3, {}},
      {"rest", 0, 128, 0, 0x0010, 3, {}},
      {"open", 1, 128, 0, 0, 0, {kTrackOpen, kTrackEval, kModelPacket}},
      {"mirrored on the root", 1, 128, 2, 0, 0, {kTrackOpen, kTrackEval, kModelPacket}},
      {"model 127", 2, 127, 0, 0, 0, {kTrackEval}},
      {"model -2", 2, -2, 0, 0, 0, {kTrackEval}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.mode));
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kRoot + OBJ_PART_CONTROL, c.mirror);
    poke16(kRoot + REC_FLAGS, c.root_flags);
    poke16(kPart + PART_REQUESTS, c.req);
    poke16(kPart + REC_FLAGS, 0x7FFF);
    if (c.mirror) poke16(kPart + PART_PARENT, 130);
    ASSERT_TRUE(step());
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), u16(0x4007 | (c.root_flags & 0xBFF8))) << c.what;
    if (c.mode == 0 || (c.root_flags & 0x8000)) {
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), 3) << c.what;  // no request served
      EXPECT_EQ(h(kPart + DETACH_FINISHED), 0);
    }
    if (c.mode == 0) {
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 0u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 0u);
      for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * i), i % 4 == 0 ? 0x4000 : 0);
    }
    if (c.root_flags & 0x8000) {
      EXPECT_EQ(peek32(kPart + PART_POS), 0xDDDDDDDDu);
    }
    if (c.mirror) {
      EXPECT_EQ(calls_of(kTrackOpen)[0].a[1], 0x32u);
      EXPECT_EQ(calls_of(kTrackOpen)[0].a[3], kSp + 16);
      EXPECT_EQ(s32(peek32(kPart + PART_OFFSET)), -100);
      EXPECT_EQ(s32(peek32(kPart + PART_POS)), 6900);  // the root's own frame
      EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), 7001 - 200);
    }
    TearDown();
  }
}

TEST_F(DetachingPartTest, HookAndDetachRequests) {
  struct rcase {
    const char* what;
    u16 req;
    s16 finished;
    u32 hook;
    std::vector<u32> calls;
    u16 req_after;
    s16 model_after, finished_after;
    u16 flags_after;
  };
  const rcase cases[] = {
      {"hook runs, detach skipped", 3, 0, kHook, {kTrackEval, kModelPacket, kHook}, 0, -2, -200, 0x4000},
      {"finished: nothing served", 3, -200, kHook, {kTrackEval, kModelPacket}, 1, 128, -200, 0x4006},
      {"no hook address: detach follows", 3, 0, 0, {kTrackEval, kModelPacket, kAlloc, kArctan}, 0, -2, -200, 0x4000},
      {"detach only", 2, 0, kHook, {kTrackEval, kModelPacket, kAlloc, kArctan}, 0, -2, -200, 0x4000},
      {"no request", 0xFFFC, 0, kHook, {kTrackEval, kModelPacket}, 0xFFFC, 128, 0, 0x4006},
  };
  for (const auto& c : cases) {
    SetUp();
    world_matrix({0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    poke16(kPart + PART_REQUESTS, c.req);
    poke16(kPart + DETACH_FINISHED, u16(c.finished));
    poke32(kPart + PART_ROUTINE, c.hook);
    ASSERT_TRUE(step());
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.req_after) << c.what;
    EXPECT_EQ(h(kPart + PART_MODEL), c.model_after) << c.what;
    EXPECT_EQ(h(kPart + DETACH_FINISHED), c.finished_after) << c.what;
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.flags_after) << c.what;
    if (c.hook && (c.req & 1) && c.finished == 0) {
      EXPECT_EQ(calls_of(kHook)[0].a[0], kPart);
    }
    TearDown();
  }
}

TEST_F(DetachingPartTest, FallingPieceTakesOver) {
  world_matrix({0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
  poke16(kRoot + OBJ_FRAME_STATE, 2);
  for (u32 i = 0; i < 3; ++i) poke32(kRoot + OBJ_WORLD_POS + 4 * i, 0x12FF + i);
  poke16(kPart + PART_REQUESTS, 2);
  // The piece's record with the last object's leftovers in every field but
  // the links: every field the detach stores is named, zeros included, and
  // the rest keeps its leftover.
  fixture::stale_record(kNew);
  fixture::record_image want(kNew);
  ASSERT_TRUE(step());
  want.w16(REC_INDEX, kNew).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 4);
  for (u32 i = 0; i < 3; ++i) want.w16(0x0E + 2 * i, 0);
  want.w16(PIECE_OWNER, 0xFEDC).w32(REC_HANDLER, 0x800D6574u).w16(PIECE_MODEL, 0x097E);
  for (u32 i = 0; i < 3; ++i) want.w32(PIECE_POS + 4 * i, 0x12FF + i);
  for (u32 i = 0; i < 3; ++i) want.w16(PIECE_ANGLES + 2 * i, 0);  // identity
  for (u32 i = 0; i < 3; ++i) want.w32(PIECE_VEL + 4 * i, 0);
  want.w16(PIECE_SPIN, 767);      // 0xFF + 512
  want.w16(PIECE_SPIN + 2, 225);  // 256 - 31
  want.w16(PIECE_SPIN + 4, 0);
  want.check();
  EXPECT_EQ(atan_args.size(), 1u);  // the z and x shortcuts
  EXPECT_EQ(h(kPart + PIECE_OWNER), -200);
}

TEST_F(DetachingPartTest, SpinFromThePartsX) {
  struct scase {
    u32 x;
    u16 rx, ry;
  };
  const scase cases[] = {{0x000012FFu, 767, 225}, {0x00000300u, 512, 256}, {0xFFFFFFFFu, 767, 225}};
  for (const auto& c : cases) {
    SetUp();
    world_matrix({0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    poke32(kRoot + OBJ_WORLD_POS, c.x);
    poke16(kPart + PART_REQUESTS, 2);
    ASSERT_TRUE(step());
    EXPECT_EQ(peek16(kNewRec + PIECE_SPIN), c.rx) << std::hex << c.x;
    EXPECT_EQ(peek16(kNewRec + PIECE_SPIN + 2), c.ry) << std::hex << c.x;
    TearDown();
  }
}

TEST_F(DetachingPartTest, AnglesFromTheWorldMatrix) {
  // The arctangent answers its y; each conversion is y x multiplier / divisor:
  // z special 66 / 3, y 70 / 5, z 72 / 9, x 77 / 11.
  //   first row on z: z = -5 x 66 = -330, / 3 = -110 = 0xFF92
  //   general: y from -0.0 is 0; z = 4 x 72 = 288, / 9 = 32; x from 125 / sqrt(625) = 5:
  //     5 x 77 = 385, / 11 = 35
  //   general with W02 = 12: y = -12 x 70 = -840, / 5 = -168 = 0xFF58; z 32 as above;
  //     x from (p3 W12) / sqrt(p1^2 + p2^2 + p3^2), p1 = -3 x 12 = -36, p2 = 12 x -4 = -48,
  //     p3 = 16 + 9 = 25: 125 / sqrt(4225) = 125 / 65 = 1.923.., x 77 = 148.07.., / 11 = 13.46.., 13
  struct acase {
    const char* what;
    std::vector<s16> w;
    std::vector<std::pair<float, float>> atan;
    u16 ax, ay, az;
  };
  const acase cases[] = {
      {"first row on z, pointing down", {0, 0, -0x4000, 0, 0, 0, 3, 5, 0}, {{-5.0f, -3.0f}}, 0, 0x4000, 0xFF92},
      {"first row on z, up", {0, 0, 0x4000, 0, 0, 0, 3, 5, 0}, {{-5.0f, -3.0f}}, 0, 0xC000, 0xFF92},
      {"first row on z, zero", {0, 0, 0, 0, 0, 0, 3, 5, 0}, {{-5.0f, -3.0f}}, 0, 0xC000, 0xFF92},
      {"general", {3, 4, 0, 0, 0, 5, 0, 0, 0}, {{-0.0f, 5.0f}, {4.0f, 3.0f}, {5.0f, 0.0f}}, 35, 0, 32},
      {"general, W02 not 0",
       {3, 4, 12, 0, 0, 5, 0, 0, 0},
       {{-12.0f, 5.0f}, {4.0f, 3.0f}, {125.0f / 65.0f, 0.0f}},
       13,
       0xFF58,
       32},
      {"second row reversed",
       {0x4000, 0, 0, 0, -0x4000, 0, 0, 0, -0x4000},
       {{-0.0f, 16384.0f}, {0.0f, 16384.0f}, {0.0f, -16384.0f}},
       0,
       0,
       0},
  };
  for (const auto& c : cases) {
    SetUp();
    world_matrix(c.w);
    poke16(kPart + PART_REQUESTS, 2);
    ASSERT_TRUE(step());
    ASSERT_EQ(atan_args.size(), c.atan.size()) << c.what;
    for (size_t i = 0; i < c.atan.size(); ++i) {
      EXPECT_EQ(f32_bits(atan_args[i].first), f32_bits(c.atan[i].first)) << c.what << " " << i;
      EXPECT_EQ(atan_args[i].second, c.atan[i].second) << c.what << " " << i;
    }
    EXPECT_EQ(peek16(kNewRec + PIECE_ANGLES), c.ax) << c.what;
    EXPECT_EQ(peek16(kNewRec + PIECE_ANGLES + 2), c.ay) << c.what;
    EXPECT_EQ(peek16(kNewRec + PIECE_ANGLES + 4), c.az) << c.what;
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(DetachingPartTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(kPart + PART_REQUESTS, 2);
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(step());
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(DetachingPartTest, FullPoolStillFinishesThePart) {
  stub_ret(kAlloc, 0xFFFFFFFFu);
  fill(kPool - kRecordSize, kRecordSize, 0xEE);
  poke16(kPart + PART_REQUESTS, 2);
  ASSERT_TRUE(step());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kModelPacket, kAlloc}));
  EXPECT_EQ(peek32(kPool - kRecordSize + 12), 0xEEEEEEEEu);
  EXPECT_EQ(h(kPart + PART_MODEL), -2);
  EXPECT_EQ(h(kPart + DETACH_FINISHED), -200);
  EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0);
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x4000);
}

}  // namespace
