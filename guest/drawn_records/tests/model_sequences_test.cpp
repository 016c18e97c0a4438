// The model-sequence handlers: the step countdown against the step period,
// the matrix each draws with (the view matrix, or the fixed matrix times it
// made on the stack past the start test), and the position carried by a
// parent or left where it is when the parent goes.
#include "guest/drawn_records/tests/drawn_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace drawn_test;

namespace {
class ModelSequencesTest : public DrawnTest {
 protected:
  void SetUp() override {
    DrawnTest::SetUp();
    stub(kMatrixProduct, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, u16(100 + i));
    });
    pokef(kViewSequenceScale, 1.0f / 16384);
    pokef(kFixedSequenceScale, 1.0f / 8192);
    poke32(kRec + SEQ_PARAM, 0x0000FFFE);
  }
};
}  // namespace

TEST_F(ModelSequencesTest, StepPeriodSetsTheFrameRate) {
  struct Case {
    u16 period, countdown;
    int calls;
    s16 frame_after;
    u16 countdown_after;
  } cases[] = {
      {0, 0, 3, 3, 0},  {1, 1, 4, 2, 1},           {9, 0, 11, 2, 9},
      {9, 0, 10, 1, 0}, {5, 0x8000, 1, 0, 0x7FFF}, {5, 0x8001, 1, 1, 5},
  };
  for (u32 routine : {kViewSequence, kFixedSequence}) {
    for (const auto& c : cases) {
      SetUp();
      sequence({{0, 40}, {1000, -1}});
      frame(0);
      poke16(kRec + SEQ_PERIOD, c.period);
      poke16(kRec + SEQ_COUNTDOWN, c.countdown);
      for (int i = 0; i < c.calls; ++i) handle(routine);
      EXPECT_EQ(frame(), c.frame_after) << std::hex << routine << " " << c.period << " " << c.countdown;
      EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), c.countdown_after);
      EXPECT_EQ(int(draws.size()), c.calls);
      // Paused: nothing counts, the model is still drawn.
      pause(true);
      handle(routine);
      EXPECT_EQ(frame(), c.frame_after);
      EXPECT_EQ(peek16(kRec + SEQ_COUNTDOWN), c.countdown_after);
      EXPECT_EQ(int(draws.size()), c.calls + 1);
      TearDown();
    }
  }
}

TEST_F(ModelSequencesTest, EachHandlerDrawsWithItsMatrix) {
  put_matrix(kViewMatrix, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  sequence({{0, 40}, {3, 41}, {6, -1}});
  struct Case {
    u32 routine;
    s16 frame;
    int products;
    s32 model;  // -1: nothing drawn
  } cases[] = {
      {kViewSequence, -1, 0, -1},  {kViewSequence, 4, 0, 41},  {kViewSequence, 6, 0, -1},
      {kFixedSequence, -1, 0, -1}, {kFixedSequence, 2, 1, 40}, {kFixedSequence, 6, 1, -1},
  };
  for (const auto& c : cases) {
    draws.clear();
    const int before = count(kMatrixProduct);
    poke16(kRec + REC_FLAGS, 0);
    frame(c.frame);
    handle(c.routine);
    EXPECT_EQ(count(kMatrixProduct) - before, c.products) << std::hex << c.routine << " " << c.frame;
    if (c.products) {
      const auto p = calls_of(kMatrixProduct).back();
      EXPECT_EQ(p.a[0], kViewMatrix);
      EXPECT_EQ(p.a[1], kFixedMatrix);
      EXPECT_EQ(p.a[2], kStackTop - 64 + 16);
    }
    EXPECT_EQ(released(), c.frame == 6);
    if (c.model < 0) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    const draw& d = draws[0];
    EXPECT_EQ(d.builder, kModelPacketParam);
    EXPECT_EQ(s32(d.a[0]), c.model);
    EXPECT_EQ(d.a[1], kRec + SEQ_POS);
    EXPECT_EQ(s32(d.a[3]), -2);
    if (c.routine == kViewSequence) {
      EXPECT_EQ(d.a[2], kViewMatrix);
    } else {
      EXPECT_EQ(d.matrix, (mat9{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    }
  }
}

TEST_F(ModelSequencesTest, ParentCarriesOrIsDropped) {
  struct Case {
    u32 routine;
    s16 parent, kind;
    u16 par_flags;
    u32 par_word, lnk_word;
    vec3 pos;
    s16 parent_after;
  } cases[] = {
      {kViewSequence, 20, 1, 0, 0, 0, {1010, 1980, 3030}, 20},
      {kFixedSequence, 20, 2, 0, OBJF_REMOVE, 0, {1020, 1960, 3060}, 20},  // element scale 1/8192
      {kViewSequence, 20, 2, 0, 0, OBJF_REMOVE, {-1, -2, -3}, -1},
      {kViewSequence, 20, 1, 0x8000, 0, 0, {-1, -2, -3}, -1},
      {kFixedSequence, 20, 7, 0, 0, 0, {-1, -2, -3}, -1},
      {kViewSequence, -4, 1, 0, 0, 0, {-1, -2, -3}, -4},
  };
  for (const auto& c : cases) {
    SetUp();
    sequence({{0, 40}, {100, -1}});
    frame(0);
    poke16(kRec + SEQ_PARENT, u16(c.parent));
    poke16(kPar + REC_KIND, u16(c.kind));
    poke16(kPar + PART_OWNER, 30);
    poke16(kPar + REC_FLAGS, c.par_flags);
    poke32(kPar + OBJ_STATE_FLAGS, c.par_word);
    poke32(kLnk + OBJ_STATE_FLAGS, c.lnk_word);
    put_matrix(kPar + (c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), kIdentity);
    set3(kPar + (c.kind == 2 ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
    set3(kRec + SEQ_OFFSET, {10, -20, 30});
    set3(kRec + SEQ_POS, {-1, -2, -3});
    handle(c.routine);
    EXPECT_EQ(get3(kRec + SEQ_POS), c.pos) << std::hex << c.routine << " " << c.kind;
    EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), c.parent_after);
    EXPECT_EQ(draws.size(), 1u);
    TearDown();
  }
}

// The parent index on both sides of the pool's end: the pool's last record
// carries the record; an index past the pool, or below 0 other than -1, is
// no parent: the record stays where it is and keeps its index. The record
// past the pool would carry it too.
TEST_F(ModelSequencesTest, ParentIndexAtThePoolsEnd) {
  for (u32 routine : {kViewSequence, kFixedSequence}) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      sequence({{0, 40}, {100, -1}});
      frame(0);
      poke16(kPar + REC_KIND, 1);
      put_matrix(kPar + OBJ_WORLD_MATRIX, kIdentity);
      set3(kPar + OBJ_WORLD_POS, {1000, 2000, 3000});
      pool_bounds::copy_record(20, 399);
      pool_bounds::copy_record(20, 400);
      poke16(kRec + SEQ_PARENT, u16(edge.index));
      set3(kRec + SEQ_OFFSET, {10, -20, 30});
      set3(kRec + SEQ_POS, {-1, -2, -3});
      handle(routine);
      const vec3 carried = routine == kViewSequence ? vec3{1010, 1980, 3030} : vec3{1020, 1960, 3060};
      EXPECT_EQ(get3(kRec + SEQ_POS), (edge.in_pool ? carried : vec3{-1, -2, -3})) << edge.index;
      EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), edge.index);
      EXPECT_EQ(draws.size(), 1u);
      TearDown();
    }
  }
}

// A kind-2 parent's owner on both sides of the pool's end: the pool's last
// record is tested for the remove bit as any other (clear: the part carries
// the record); an owner past the pool or below it (-1 included) names no
// record, and the record is neither carried nor let go: it stays where it
// is and keeps its parent. The records there have the bit clear too.
TEST_F(ModelSequencesTest, APartParentsOwnerOutsideThePoolNeitherCarriesNorDrops) {
  for (u32 routine : {kViewSequence, kFixedSequence}) {
    for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
      SetUp();
      sequence({{0, 40}, {100, -1}});
      frame(0);
      poke16(kRec + SEQ_PARENT, 20);
      poke16(kPar + REC_KIND, 2);
      poke16(kPar + PART_OWNER, u16(o));
      for (s32 i : {399, 400, -1, -2})
        poke32(object_pool::record(i) + OBJ_STATE_FLAGS, ~OBJF_REMOVE);  // 0x7FFF lies past RAM
      put_matrix(kPar + PART_MATRIX, kIdentity);
      set3(kPar + PART_POS, {1000, 2000, 3000});
      set3(kRec + SEQ_OFFSET, {10, -20, 30});
      set3(kRec + SEQ_POS, {-1, -2, -3});
      handle(routine);
      const vec3 carried = routine == kViewSequence ? vec3{1010, 1980, 3030} : vec3{1020, 1960, 3060};
      EXPECT_EQ(get3(kRec + SEQ_POS), (o == 399 ? carried : vec3{-1, -2, -3})) << o;
      EXPECT_EQ(s16(peek16(kRec + SEQ_PARENT)), 20) << o;
      EXPECT_EQ(draws.size(), 1u);
      TearDown();
    }
  }
}

// Carried on a full frame (no zero, one or symmetric element) of either kind,
// each handler with its own element scale (the other's a decoy) and a decoy
// frame in the other kind's fields (written first, as they overlap):
// element j = ((l0 m[0][j] k + l1 m[1][j] k) + l2 m[2][j] k) + p[j].
TEST_F(ModelSequencesTest, CarriedOnAFullFrameWithItsOwnScale) {
  const float k1 = 3.0f / 65536, k2 = 5.0f / 65536;
  const auto frames = [this](s16 kind, mat9 m, vec3 p) {
    put_matrix(kPar + (kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), m);
    set3(kPar + (kind == 2 ? PART_POS : OBJ_WORLD_POS), p);
  };
  for (u32 routine : {kViewSequence, kFixedSequence}) {
    for (s16 kind : {1, 2}) {
      SetUp();
      pokef(kViewSequenceScale, k1);
      pokef(kFixedSequenceScale, k2);
      sequence({{0, 40}, {100, -1}});
      frame(0);
      parent(kind);
      frames(kind == 1 ? 2 : 1, fixture::kFrameB, fixture::kDecoyPos);
      frames(kind, fixture::kFrameA, fixture::kFramePos);
      set3(kRec + SEQ_OFFSET, fixture::kTrackOffset);
      handle(routine);
      EXPECT_EQ(get3(kRec + SEQ_POS), fixture::part_position(fixture::kTrackOffset, fixture::kFrameA,
                                                             fixture::kFramePos, routine == kViewSequence ? k1 : k2))
          << std::hex << routine << " " << kind;
      TearDown();
    }
  }
  SetUp();
}
