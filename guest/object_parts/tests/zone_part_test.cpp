// The zone-reporting part: flags from its root and parent, the hand-over to
// a model sequence, the pose modes, the track with its mirror, the pose on
// the parent's or the root's frame, the model and floor-marker draws, and
// the two players' zone reports.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"

using namespace object_parts;

namespace {

const u32 kPart = pool_record(81), kRoot = pool_record(80), kParent = pool_record(82);
constexpr s32 kNew = 83;
const u32 kNewRec = pool_record(kNew);
constexpr u32 kSet = 0x80220000u, kBank = 0x80260000u;
constexpr u32 kSp = 0x803F0000u - 136;

class ZonePartTest : public GuestRoutineTest {
 protected:
  std::vector<u32> zone_players;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    zone_players.clear();
    stub_ret(kAlloc, kNew);
    stub_ret(kSoundCodePick, 0x0000FF86u);
    stub(kSoundRequest);
    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 0xFFFF); });
    stub(kTrackEval, [](u32) {
      const u32 o = g::r(g::A2), a = g::r(g::A3);
      g::wr32(o, 100);
      g::wr32(o + 4, u32(-200));
      g::wr32(o + 8, 60);
      g::wr16(a, 0);
      g::wr16(a + 2, 0x4000);
      g::wr16(a + 4, 0);
    });
    stub(kModelPacket);
    stub(kArctan, [](u32) { g::f(0, g::fs::of_bits(f32_bits(100.0f))); });
    stub(kRotationSelect);
    stub(kModelDraw);
    zone_answers(0, 0);
    stub(kLinkQueue);
    pokef(kZonePartScale, 1.0f / 16384.0f);
    pokef(kZonePartHeight, 0.5f);
    pokef(kZonePartHeadMul, 2.0f);
    pokef(kZonePartHeadDiv, 4.0f);
    pokef(kZonePartHeadWrap, 32768.0f);
    poke32(kHandOverTable, 0x80123450u);
    poke32(prog::kSoundSet, kSet);
    poke16(kSet + 4, 1);
    poke16(sine_table::kSineTable, 0);
    poke16(sine_table::kSineTable + 2 * 0x4000, 0x4000);
    poke16(sine_table::kSineTable + 2 * 0x8000, 0);
    poke16(sine_table::kSineTable + 2 * 0xC000, u16(-0x4000));
    fill(kPart, kRecordSize, 0xDD);
    fill(kRoot, kRecordSize, 0xCC);
    fill(kParent, kRecordSize, 0xBB);
    fill(kNewRec, kRecordSize, 0xEE);
    poke16(kPart + REC_FLAGS, 0x0001);
    poke16(kRoot + REC_FLAGS, 0);
    poke16(kParent + REC_FLAGS, 0);
    poke16(kPart + PART_OWNER, 80);
    poke16(kPart + PART_PARENT, 82);
    poke16(kPart + PART_MODEL, 300);
    poke16(kPart + PART_NO, 0x0045);
    poke16(kPart + PART_TRACK_MIRROR, 0x0077);
    poke16(kPart + PART_TRACK_STATE, 0);
    poke16(kRoot + OBJ_FRAME_STATE, 1);
    poke16(kRoot + OBJ_PART_CONTROL, 0);
    poke32(kRoot + OBJ_TRACK_BANK, kBank);
    poke16(kRoot + OBJ_TRACK_FRAME, 0xFFF9);
    poke16(kRoot + REC_ID, 0x0123);
    poke32(kRoot + OBJ_STATE_FLAGS, 0x00000001u);
    // The base frames: (1000, 2000, 3000) on M = [0x2000 0 0x4000; 0 0x4000 0; 0x4000 0 0].
    base(kParent + PART_POS, kParent + PART_MATRIX);
    base(kRoot + OBJ_WORLD_POS, kRoot + OBJ_WORLD_MATRIX);
    poke32(kRoot + OBJ_WORLD_POS, 5000);  // the root's frame differs in x
    poke32(player_record::kLocalIndex, 1);
  }
  void base(u32 p, u32 m) {
    poke32(p, 1000);
    poke32(p + 4, 2000);
    poke32(p + 8, 3000);
    const s16 mm[9] = {0x2000, 0, 0x4000, 0, 0x4000, 0, 0x4000, 0, 0};
    for (u32 i = 0; i < 9; ++i) poke16(m + 2 * i, u16(mm[i]));
  }
  void zone_answers(u32 first, u32 second) {
    auto n = std::make_shared<int>(0);
    stub(kZoneTest, [this, n, first, second](u32) {
      zone_players.push_back(g::rd32(g::r(g::A0) + ARRIVAL_PLAYER));
      g::r(g::V0, (*n)++ == 0 ? first : second);
    });
  }
  bool step() {
    g::r(g::A0, kPart);
    for (int r = g::S0; r <= g::S4; ++r) g::r(r, 0x100 + r);
    const bool ok = run(kZonePart);
    for (int r = g::S0; r <= g::S4; ++r) EXPECT_EQ(g::r(r), u32(0x100 + r));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  s32 pos(u32 i) { return s32(peek32(kPart + PART_POS + 4 * i)); }
  std::vector<s16> matrix() {
    std::vector<s16> v;
    for (u32 i = 0; i < 9; ++i) v.push_back(s16(peek16(kPart + PART_MATRIX + 2 * i)));
    return v;
  }
  const std::vector<u32> kPosed{kTrackOpen,      kTrackEval, kModelPacket, kArctan,
                                kRotationSelect, kModelDraw, kZoneTest,    kZoneTest};
};

TEST_F(ZonePartTest, PosedFromTheTrackOnTheParentsFrame) {
  ASSERT_TRUE(step());
  EXPECT_EQ(called_addrs(), kPosed);
  const auto op = calls_of(kTrackOpen)[0];
  EXPECT_EQ(op.a[0], kBank);
  EXPECT_EQ(op.a[1], 0x45u);
  EXPECT_EQ(op.a[2], kPart + PART_TRACK_STATE);
  EXPECT_EQ(op.a[3], kSp + 32);
  const auto ev = calls_of(kTrackEval)[0];
  EXPECT_EQ(ev.a[0], 0xFFFFFFF9u);
  EXPECT_EQ(ev.a[1], kPart + PART_TRACK_STATE);
  EXPECT_EQ(ev.a[2], kPart + PART_OFFSET);
  EXPECT_EQ(ev.a[3], kPart + PART_ANGLES);
  // x = 100 x 0.5... : X x M0 + Y x M3 + Z x M6 + 1000 = 100 x 0.5 + 0 + 60 x 1 + 1000.
  EXPECT_EQ(pos(0), 1110);
  EXPECT_EQ(pos(1), 1800);  // -200 x 1 + 2000
  EXPECT_EQ(pos(2), 3100);  // 100 x 1 + 3000
  // V = 0x4000: rows (-M row 2, M row 1, M row 0).
  EXPECT_EQ(matrix(), (std::vector<s16>{-0x4000, 0, 0, 0, 0x4000, 0, 0x2000, 0, 0x4000}));
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(d.a[0], 300u);
  EXPECT_EQ(d.a[1], kPart + PART_POS);
  EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
  const auto mk = calls_of(kModelDraw)[0];
  EXPECT_EQ(mk.a[0], 0x17E3u);
  EXPECT_EQ(mk.a[1], 1110u);
  EXPECT_EQ(mk.a[2], 1550u);  // trunc(3100 x 0.5)
  EXPECT_EQ(mk.a[3], 3100u);
  EXPECT_EQ(peek32(mk.sp + 16), 0xFFFFF5AFu);
  EXPECT_EQ(peek32(mk.sp + 20), 50u);
  EXPECT_EQ(peek32(mk.sp + 24), 0u);
  EXPECT_EQ(calls_of(kRotationSelect)[0].a[0], 3u);
  EXPECT_EQ(zone_players, (std::vector<u32>{1, 0}));
  EXPECT_EQ(calls_of(kZoneTest)[0].a[0], kSp + 40);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kSp + 40 + ARRIVAL_POS + 4 * i), u32(pos(i)));
}

TEST_F(ZonePartTest, HeadingFromTheDrawnFirstRow) {
  float y = 0, x = 0;
  stub(kArctan, [&](u32) {
    y = g::f(12).host();
    x = g::f(14).host();
    g::f(0, g::fs::of_bits(f32_bits(100.0f)));
  });
  ASSERT_TRUE(step());
  EXPECT_EQ(y, 0.0f);       // -(+0xC0) = -0
  EXPECT_EQ(x, -16384.0f);  // +0xBC
}

TEST_F(ZonePartTest, MirroredOnTheRootsFrame) {
  poke16(kRoot + OBJ_PART_CONTROL, 0x0002);
  poke16(kPart + PART_PARENT, 80);
  ASSERT_TRUE(step());
  EXPECT_EQ(calls_of(kTrackOpen)[0].a[1], 0x77u);
  EXPECT_EQ(s32(peek32(kPart + PART_OFFSET)), -100);
  EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), 0xC000);
  EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), 0);
  EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), -200);
  EXPECT_EQ(pos(0), 5010);  // -100 x 0.5 + 60 + 5000
  EXPECT_EQ(pos(1), 1800);
  EXPECT_EQ(pos(2), 2900);  // -100 + 3000
  // V = -0x4000: rows (M row 2, M row 1, -M row 0).
  EXPECT_EQ(matrix(), (std::vector<s16>{0x4000, 0, 0, 0, 0x4000, 0, -0x2000, 0, -0x4000}));
}

// Track angles that turn all three axes, mirrored or not, on a parent's and
// a root's frame with no zero, one or mirrored element (different from each
// other), and a scale that is no power of two: every term of the pose.
TEST_F(ZonePartTest, TurnedOnEveryAxisOnEitherFrameMirroredOrNot) {
  const fixture::part_pose_layout L = {kPart,
                                       kRoot,
                                       kParent,
                                       kZonePartScale,
                                       PART_PARENT,
                                       80,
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

TEST_F(ZonePartTest, PoseModesAndTrackFormat) {
  struct mcase {
    const char* what;
    s16 mode;
    u16 format;  // before the call
    std::vector<u32> calls;
  };
  const std::vector<u32> eval{kTrackEval, kModelPacket, kArctan, kRotationSelect, kModelDraw, kZoneTest, kZoneTest};
  const std::vector<u32> stale{kModelPacket, kArctan, kRotationSelect, kModelDraw, kZoneTest, kZoneTest};
  const mcase cases[] = {
      {"rest", 0, 0xFFFF, {}},
      {"mode 5", 5, 0xFFFF, eval},
      {"mode -1", -1, 0xFE00, eval},
      {"mode 5, no track", 5, 0, stale},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.mode));
    poke16(kPart + PART_TRACK_STATE, c.format);
    ASSERT_TRUE(step());
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    if (c.mode == 0) {
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 0u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 0u);
      EXPECT_EQ(matrix(), (std::vector<s16>{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
    }
    if (c.format == 0) {
      EXPECT_EQ(peek32(kPart + PART_POS), 0xDDDDDDDDu) << c.what;
    }
    TearDown();
  }
}

TEST_F(ZonePartTest, FlagsFromRootAndParent) {
  struct fcase {
    u16 own, root, parent, after;
    bool runs;
  };
  const fcase cases[] = {
      {0xFFFF, 0, 0, 0x4007, true},           {0x0001, 0x0010, 0x0300, 0x0311, true},
      {0x0001, 0x4000, 0x0004, 0x0001, true},  // bits 0x4007 are the part's own
      {0x0001, 0x8000, 0, 0x8001, false},     {0x0001, 0, 0x8000, 0x8001, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + REC_FLAGS, c.own);
    poke16(kRoot + REC_FLAGS, c.root);
    poke16(kParent + REC_FLAGS, c.parent);
    ASSERT_TRUE(step());
    EXPECT_EQ(peek16(kPart + REC_FLAGS), c.after) << std::hex << c.own << " " << c.root << " " << c.parent;
    EXPECT_EQ(calls().empty(), !c.runs);
    TearDown();
  }
}

TEST_F(ZonePartTest, HandOverToAModelSequence) {
  poke16(kPart + PART_MODEL, 127);
  for (u32 i = 0; i < 3; ++i) poke32(kPart + PART_POS + 4 * i, 0x700 + i);
  for (u32 i = 0; i < 9; ++i) poke16(kPart + PART_MATRIX + 2 * i, u16(0x300 + i));
  // The sequence's record with the last object's leftovers in every field
  // but the links: every field the hand-over stores is named, zeros
  // included, and the rest keeps its leftover.
  fixture::stale_record(kNew);
  fixture::record_image want(kNew);
  ASSERT_TRUE(step());
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8001);
  want.w16(REC_INDEX, kNew).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5);
  for (u32 i = 0; i < 4; ++i) want.w16(0x0E + 2 * i, 0);
  want.w32(REC_HANDLER, 0x80086F70u).w16(SEQ_FRAME, 0).w32(SEQ_TABLE, 0x80123450u);
  for (u32 i = 0; i < 3; ++i) want.w32(SEQ_POS + 4 * i, 0x700 + i);
  for (u32 i = 0; i < 9; ++i) want.w16(SEQ_MATRIX + 2 * i, 0x300 + i);
  want.check();
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kSoundCodePick, kSoundRequest}));
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x86u);
  const auto s = calls_of(kSoundRequest)[0];
  EXPECT_EQ(s.a[0], 0xFFFFFF86u);
  EXPECT_EQ(s.a[1], kPart + PART_POS);
  EXPECT_EQ(s.a[2], 0u);
  EXPECT_EQ(s.a[3], 0x12345u);  // id 0x0123 << 8 | entry 0x45
}

TEST_F(ZonePartTest, HandOverGates) {
  struct hcase {
    const char* what;
    s16 model, pause;
    bool full, quiet;
    std::vector<u32> first_calls;
  };
  const hcase cases[] = {
      {"model 128", 128, 0, false, false, {kTrackOpen}}, {"paused 127", 127, 1, false, false, {kTrackOpen}},
      {"paused -2", -2, 1, false, false, {kTrackOpen}},  {"full pool", 127, 0, true, false, {kAlloc}},
      {"sound off", 127, 0, false, true, {kAlloc}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(prog::kPause, u16(c.pause));
    if (c.full) stub_ret(kAlloc, 0xFFFFFFFFu);
    if (c.quiet) poke16(kSet + 4, 0);
    ASSERT_TRUE(step());
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls()[0].addr, c.first_calls[0]) << c.what;
    if (c.full || c.quiet) {
      EXPECT_EQ(calls().size(), 1u) << c.what;
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8001) << c.what;
      EXPECT_EQ(peek32(kNewRec + REC_HANDLER), c.full ? 0xEEEEEEEEu : 0x80086F70u) << c.what;
    }
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(ZonePartTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(kPart + PART_MODEL, 127);
    poke16(prog::kPause, 0);
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(step());
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(ZonePartTest, MarkerHeightTiltAndHeading) {
  struct kcase {
    s32 z;
    float slope, atan;
    u32 h, tilt, yaw;
  };
  const kcase cases[] = {
      {0, 0.5f, 100.0f, 0, 0, 50},
      {-1, 0.5f, 100.0f, 0, 0, 50},
      {0x40001, 0.5f, 100.0f, 67519, 0xFFFFF5AFu, 50},
      {0x40000, 0.5f, 100.0f, 131072, 0xFFFFF5AFu, 50},
      {8, -0.5f, 100.0f, 0, 0, 50},
      {0, 0.5f, 65536.0f, 0, 0, 0},       // q = k5: the subtracting branch
      {0, 0.5f, 80000.0f, 0, 0, 0x1C40},  // q = 40000
      {0, 0.5f, 65534.0f, 0, 0, 0x7FFF},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    poke16(kPart + PART_TRACK_STATE, 0);  // the stored pose is drawn
    poke32(kPart + PART_POS, 7);
    poke32(kPart + PART_POS + 8, u32(c.z));
    pokef(kZonePartHeight, c.slope);
    const float at = c.atan;
    stub(kArctan, [at](u32) { g::f(0, g::fs::of_bits(f32_bits(at))); });
    ASSERT_TRUE(step());
    const auto mk = calls_of(kModelDraw);
    ASSERT_EQ(mk.size(), 1u);
    EXPECT_EQ(mk[0].a[1], 7u);
    EXPECT_EQ(mk[0].a[2], c.h) << c.z << " " << c.slope;
    EXPECT_EQ(mk[0].a[3], u32(c.z));
    EXPECT_EQ(peek32(mk[0].sp + 16), c.tilt) << c.z << " " << c.slope;
    EXPECT_EQ(peek32(mk[0].sp + 20), c.yaw) << c.atan;
    TearDown();
  }
}

TEST_F(ZonePartTest, ZoneReports) {
  struct zcase {
    u32 first, second;
    bool report;
    u16 model;
  };
  const zcase cases[] = {{0, 0, false, 300}, {2, 0, true, 300}, {0, 2, false, 0xFFFE}, {2, 2, true, 0xFFFE}};
  for (const auto& c : cases) {
    SetUp();
    poke32(player_record::kLocalIndex, 0);
    poke16(kPart + PART_NO, 0x1F3A);  // report code: low 4 bits of the low byte
    zone_answers(c.first, c.second);
    ASSERT_TRUE(step());
    EXPECT_EQ(zone_players, (std::vector<u32>{0, 1}));
    const auto q = calls_of(kLinkQueue);
    ASSERT_EQ(q.size(), c.report ? 1u : 0u);
    if (c.report) {
      EXPECT_EQ(q[0].a[0], 0x800ACB70u);
      EXPECT_EQ(q[0].a[1], kRoot + OBJ_STATE_FLAGS);
      EXPECT_EQ(q[0].a[2], 0u);
      EXPECT_EQ(q[0].a[3], 0x00020004u);
    }
    EXPECT_EQ(peek8(kRoot + OBJ_ACTION_SETUP), c.report ? 0x0A : 0xCC);
    EXPECT_EQ(peek32(kRoot + OBJ_STATE_FLAGS), c.report ? 0x00010001u : 0x00000001u);
    EXPECT_EQ(peek16(kPart + PART_MODEL), c.model);
    TearDown();
  }
}

// The owner read again for the report, after this cabinet's zone test (which
// may let it go and hand its index on): the pool's last record is reported
// as any other; an owner past the pool or below it (-1 included) names no
// record, so nothing is marked or queued, although the record past the pool
// has flags to mark. The other cabinet's test still runs.
TEST_F(ZonePartTest, AReportOnAnOwnerOutsideThePoolMarksAndSendsNothing) {
  for (s16 owner : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke32(player_record::kLocalIndex, 0);
    poke16(kPart + PART_NO, 0x1F3A);
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke8(object_pool::record(i) + OBJ_ACTION_SETUP, 0xCC);
      poke32(object_pool::record(i) + OBJ_STATE_FLAGS, 0x00000001u);
    }
    auto n = std::make_shared<int>(0);
    stub(kZoneTest, [this, n, owner](u32) {
      zone_players.push_back(g::rd32(g::r(g::A0) + ARRIVAL_PLAYER));
      if ((*n)++ == 0) g::wr16(kPart + PART_OWNER, u16(owner));
      g::r(g::V0, 2);
    });
    ASSERT_TRUE(step());
    SCOPED_TRACE(owner);
    const bool in_pool = owner == 399;
    EXPECT_EQ(zone_players, (std::vector<u32>{0, 1}));
    const auto q = calls_of(kLinkQueue);
    ASSERT_EQ(q.size(), in_pool ? 1u : 0u);
    if (in_pool) {
      EXPECT_EQ(q[0].a[1], object_pool::record(399) + OBJ_STATE_FLAGS);
    }
    for (s32 i : {399, 400, -1, -2}) {
      EXPECT_EQ(peek8(object_pool::record(i) + OBJ_ACTION_SETUP), in_pool && i == 399 ? 0x0A : 0xCC) << i;
      EXPECT_EQ(peek32(object_pool::record(i) + OBJ_STATE_FLAGS), in_pool && i == 399 ? 0x00010001u : 0x00000001u) << i;
    }
    EXPECT_EQ(peek16(kPart + PART_MODEL), 0xFFFEu);
    TearDown();
  }
}

}  // namespace
