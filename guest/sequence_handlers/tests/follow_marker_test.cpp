// The follow marker: the used-up count, the carried, detached and fixed
// positions, the projection, and the screen marker's point and count on and
// off screen, paused or not.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/sequence_handlers/sequence_handlers.h"
#include "guest/testing/fixture_values.h"

using namespace drawn_test;
using namespace sequence_handlers;

namespace {
class FollowMarkerTest : public DrawnTest {
 protected:
  s32 visibility = -773;
  vec3 projected_from{};
  s32 marker_x = 0, marker_y = 0, marker_count = 0;
  void SetUp() override {
    DrawnTest::SetUp();
    visibility = -773;
    marker_x = marker_y = marker_count = 0;
    stub(kCameraProject, [this](u32) {
      const u32 p = g::r(g::A0), out = g::r(g::A1);
      projected_from = {g::rds32(p), g::rds32(p + 4), g::rds32(p + 8)};
      g::wr32(out, u32(-100));
      g::wr32(out + 4, 50);
      g::wr32(out + 8, 0x999);
      g::wr32(out + 12, u32(visibility));
    });
    stub(kScreenMarker, [this](u32) {
      const u32 count = g::r(g::A0), pt = g::r(g::A1);
      marker_count = g::rds32(count);
      marker_x = g::rds32(pt);
      marker_y = g::rds32(pt + 4);
      g::wr32(count, g::rd32(count) - 1);
    });
    pokef(kMarkerScale, 1.0f / 16384);
    poke32(kRec + REC_HANDLER, kFollowMarker);
    set3(kRec + SEQ_POS, {1, 2, 3});
    set3(kRec + SEQ_OFFSET, {10, 20, 30});
    frame(30);
  }
};
}  // namespace

TEST_F(FollowMarkerTest, UsedUpCountOnlyReleases) {
  for (s16 f : {s16(0), s16(-4)}) {
    SetUp();
    poke16(kRec + SEQ_PARENT, 20);
    frame(f);
    handle(kFollowMarker);
    EXPECT_TRUE(released());
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(frame(), f);
    EXPECT_EQ(get3(kRec + SEQ_POS), (vec3{1, 2, 3}));
    TearDown();
  }
}

TEST_F(FollowMarkerTest, PositionCarriedFixedOrDetached) {
  struct Case {
    s16 parent, kind;
    u16 par_flags;
    vec3 pos, offset;
    s16 parent_after;
  } cases[] = {
      {20, 1, 0, {1010, 2020, 3030}, {10, 20, 30}, 20},
      {20, 2, 0, {1010, 2020, 3030}, {10, 20, 30}, 20},
      {-1, 1, 0, {10, 20, 30}, {10, 20, 30}, -1},
      {20, 1, 0x8000, {1, 2, 3}, {1, 2, 3}, -1},
      {20, 6, 0, {1, 2, 3}, {1, 2, 3}, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + SEQ_PARENT, u16(c.parent));
    poke16(kPar + REC_KIND, u16(c.kind));
    poke16(kPar + PART_OWNER, 30);
    poke16(kPar + REC_FLAGS, c.par_flags);
    put_matrix(kPar + (c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), kIdentity);
    set3(kPar + (c.kind == 2 ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
    handle(kFollowMarker);
    EXPECT_EQ(get3(kRec + SEQ_POS), c.pos) << c.parent << " " << c.kind;
    EXPECT_EQ(get3(kRec + SEQ_OFFSET), c.offset);
    EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), c.parent_after);
    EXPECT_EQ(projected_from, c.pos);
    EXPECT_EQ(calls_of(kCameraProject).at(0).a[0], kRec + SEQ_POS);
    TearDown();
  }
}

// A kind-2 parent's owner on both sides of the pool's end: the pool's last
// record is tested for the remove bit as any other (clear: carried); an
// owner past the pool or below it (-1 included) names no record, and the
// marker takes its fixed position as without a parent, its parent kept (not
// detached: the offset stays). The records there have the bit clear too.
TEST_F(FollowMarkerTest, APartParentsOwnerOutsideThePoolNeitherCarriesNorDetaches) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke16(kRec + SEQ_PARENT, 20);
    poke16(kPar + REC_KIND, 2);
    poke16(kPar + PART_OWNER, u16(o));
    for (s32 i : {399, 400, -1, -2})
      poke32(object_pool::record(i) + OBJ_STATE_FLAGS, ~OBJF_REMOVE);  // 0x7FFF lies past RAM
    put_matrix(kPar + PART_MATRIX, kIdentity);
    set3(kPar + PART_POS, {1000, 2000, 3000});
    handle(kFollowMarker);
    const vec3 pos = o == 399 ? vec3{1010, 2020, 3030} : vec3{10, 20, 30};
    EXPECT_EQ(get3(kRec + SEQ_POS), pos) << o;
    EXPECT_EQ(get3(kRec + SEQ_OFFSET), (vec3{10, 20, 30})) << o;
    EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), 20) << o;
    EXPECT_EQ(projected_from, pos) << o;
    TearDown();
  }
}

TEST_F(FollowMarkerTest, MarkerShowsTheProjectedPointOnScreen) {
  struct Case {
    s32 visibility;
    bool paused;
    bool drawn;
    s32 handed;
    s16 frame_after;
  } cases[] = {
      {-773, false, true, 30, 29}, {-773, true, true, 31, 30}, {1, false, false, 0, 29},
      {1, true, false, 0, 30},     {0, false, false, 0, 29},   {-1, false, true, 30, 29},  // both sides of 0
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + SEQ_PARENT, u16(-1));
    visibility = c.visibility;
    pause(c.paused);
    handle(kFollowMarker);
    EXPECT_EQ(count(kScreenMarker), c.drawn ? 1 : 0) << c.visibility << " " << c.paused;
    if (c.drawn) {
      EXPECT_EQ(marker_x, 220);  // -100 + 320
      EXPECT_EQ(marker_y, 190);  // 240 - 50
      EXPECT_EQ(marker_count, c.handed);
      const auto m = calls_of(kScreenMarker).at(0);
      EXPECT_EQ(m.a[0], kStackTop - 48 + 32);
      EXPECT_EQ(m.a[1], kStackTop - 48 + 16);
    }
    EXPECT_EQ(frame(), c.frame_after);
    EXPECT_FALSE(released());
    TearDown();
  }
}

// Carried on a full frame (no zero, one or symmetric element) of either
// kind with the marker's own element scale, a decoy frame in the other
// kind's fields (written first, as they overlap): element j = ((l0 m[0][j] k
// + l1 m[1][j] k) + l2 m[2][j] k) + p[j], and that point projected.
TEST_F(FollowMarkerTest, CarriedOnAFullFrame) {
  const float k = 3.0f / 65536;
  for (s16 kind : {1, 2}) {
    SetUp();
    pokef(kMarkerScale, k);
    parent(kind);
    const s16 other = kind == 1 ? 2 : 1;
    put_matrix(kPar + (other == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), fixture::kFrameB);
    set3(kPar + (other == 2 ? PART_POS : OBJ_WORLD_POS), fixture::kDecoyPos);
    put_matrix(kPar + (kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), fixture::kFrameA);
    set3(kPar + (kind == 2 ? PART_POS : OBJ_WORLD_POS), fixture::kFramePos);
    set3(kRec + SEQ_OFFSET, fixture::kTrackOffset);
    handle(kFollowMarker);
    const vec3 want = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos, k);
    EXPECT_EQ(get3(kRec + SEQ_POS), want) << kind;
    EXPECT_EQ(projected_from, want);
    TearDown();
  }
  SetUp();
}
