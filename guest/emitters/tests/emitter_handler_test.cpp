// The emitter handler's gates, link selection, spawn, world-pose branches,
// placement and dispatch by kind.
#include <gtest/gtest.h>

#include "core/stop.h"
#include "guest/emitters/tests/emitter_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"

using namespace emitters;

namespace {

class EmitterHandlerTest : public EmitterTest {};

TEST_F(EmitterHandlerTest, GatesStopBeforeTheSpawn) {
  struct gate_case {
    const char* name;
    s16 pause, skip;
    u32 key, state;
    u32 kind;
    bool updated, spawned;
    u32 state_after;
    u16 flags_after;
    s16 skip_after;
  };
  const u32 T = SF_TRIGGER, F = SF_FRAME, RUN = SF_RUN, FIN = SF_FINISHED;
  const gate_case cases[] = {
      {"paused", 1, 4, 1, T | F, 20, false, false, T | F | RUN, 0x0001, 4},
      {"finished", 0, 4, 1, FIN | T | F, 20, false, false, FIN | T | F | RUN, 0x8001, 4},
      {"skipped", 0, 5, 1, T | F, 20, false, false, T | F | RUN, 0x0001, 0},
      {"no key", 0, 0, 0, T | F, 20, false, true, RUN, 0x0001, 0},
      {"no trigger", 0, 0, 1, F, 20, true, false, RUN, 0x0001, 0},
      {"kind 462", 0, 0, 1, T | F, 462 & 0x1FF, true, false, T | RUN, 0x0001, 0},
      {"kind 511", 0, 0, 1, T | F, 511, true, false, T | RUN, 0x0001, 0},
      {"kind 461", 0, 0, 1, T | F, 461, true, true, RUN, 0x0001, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(em + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(em + REC_DESCRIPTOR, c.key);
    poke32(em + OBJ_STATE_FLAGS, c.state);
    poke16(em + REC_FLAGS, 0x0001);
    kind(c.kind);
    g::r(g::S1, 0x11111111u);
    g::r(g::S5, 0x55555555u);
    g::r(g::S7, 0x77777777u);
    g::r(g::FP, 0x12345678u);
    g::f(20, g::fs::of_bits(0x3F800000u));
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(count(kObjectUpdate), c.updated ? 1 : 0) << c.name;
    if (c.updated) {
      EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], em + OBJ_STATE_FLAGS) << c.name;
    }
    EXPECT_EQ(count(kAlloc), c.spawned ? 1 : 0) << c.name;
    EXPECT_EQ(peek32(em + OBJ_STATE_FLAGS), c.state_after) << c.name;
    EXPECT_EQ(peek16(em + REC_FLAGS), c.flags_after) << c.name;
    EXPECT_EQ(s16(peek16(em + OBJ_SKIP_UPDATE)), c.skip_after) << c.name;
    EXPECT_EQ(peek16(em + EMITTER_MARKER), c.spawned ? 2u : 0u) << c.name;
    EXPECT_EQ(g::r(g::S1), 0x11111111u);
    EXPECT_EQ(g::r(g::S5), 0x55555555u);
    EXPECT_EQ(g::r(g::S7), 0x77777777u);
    EXPECT_EQ(g::r(g::FP), 0x12345678u);
    EXPECT_EQ(g::f(20).bits, 0x3F800000u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(EmitterHandlerTest, NewRecordIsSetUpAndTakesItsKind) {
  struct key_case {
    u16 key;
    u32 expect;
  };
  for (const key_case c : {key_case{0, 0x4000},
                           {1, 1},
                           {0x9000, 0x7FFF},
                           {0x1234, 0x1234},
                           {0x7FFF, 0x7FFF},
                           {0x7FFE, 0x7FFE},
                           {0x8000, 0x7FFF}}) {
    SetUp();
    fresh();
    poke16(em + EMITTER_NEW_KEY, c.key);
    put(em + OBJ_LOCAL_POS, {1, -2, 3});
    put_angles(em + OBJ_LOCAL_ANGLES, 0x100, -0x200, 0x7FFF);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(nr + REC_INDEX), u16(kNew));
    EXPECT_EQ(peek16(nr + REC_FLAGS), 0x4000u);
    EXPECT_EQ(peek16(nr + REC_KIND), 5u);
    for (u32 o = 14; o <= 20; o += 2) EXPECT_EQ(peek16(nr + o), 0u);
    EXPECT_EQ(peek16(nr + SEQ_PARENT), 0xFFFFu);
    EXPECT_EQ(peek16(nr + SEQ_FRAME), 0u);
    EXPECT_EQ(peek32(nr + SEQ_PARAM), c.expect);
    // Not linked: the world pose is the local pose, and the new record stands there.
    EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{1, -2, 3}));
    EXPECT_EQ(get(nr + SEQ_POS), (vec{1, -2, 3}));
    const auto& m = calls_of(kAngleMatrix);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].a[0], 0x100u);
    EXPECT_EQ(m[0].a[1], 0xFFFFFE00u);
    EXPECT_EQ(m[0].a[3], nr + SEQ_MATRIX);
    EXPECT_EQ(read(nr + SEQ_MATRIX)[2], 0x7FFF);
    EXPECT_EQ(peek32(nr + EMITTED_PARAMS), kParams);
    // Kind 20 goes straight to the kind finish.
    EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xDA000000u + 20);
    EXPECT_EQ(peek32(nr + REC_HANDLER), 0xC0000000u + 20);
    EXPECT_EQ(peek32(em + OBJ_STATE_FLAGS) & SF_TRIGGER, 0u);
    // The whole record: the common set-up and the kind's entry over the
    // leftovers.
    kind_or_release(spawned(c.expect, {1, -2, 3}, {0x100, -0x200, 0x7FFF}), 20);
    SCOPED_TRACE(c.key);
    want->check();
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is spawned; an answer past the pool, or below 0 other than -1, is a
// full pool: the spawn is lost, nothing past the pool written.
TEST_F(EmitterHandlerTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(record(399), 16, 0xEE);
    stub_seq(kAlloc, {u32(s32(edge.index))});
    put(em + OBJ_WORLD_POS, {7, 8, 9});
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(record(399) + REC_INDEX), edge.in_pool ? 399u : 0xEEEEu) << edge.index;
    EXPECT_EQ(peek32(record(400) + REC_INDEX), 0x01010101u) << edge.index;
    TearDown();
  }
}

TEST_F(EmitterHandlerTest, FullPoolLosesTheSpawn) {
  stub_seq(kAlloc, {0xFFFFFFFFu});
  put(em + OBJ_LOCAL_POS, {1, 2, 3});
  put(em + OBJ_WORLD_POS, {7, 8, 9});
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(em + OBJ_STATE_FLAGS) & SF_TRIGGER, 0u);
  EXPECT_EQ(peek16(em + EMITTER_MARKER), 2u);
  EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{7, 8, 9}));
  EXPECT_EQ(count(kAngleMatrix), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(EmitterHandlerTest, LinkSelectionGivesTheLinkIndex) {
  poke32(kFirstTable, kLinkSelect);
  poke32(kSecondTable, kFirstWord);
  struct link_case {
    s16 parent, part;
    u16 link;
  };
  // Indices past the pool name no record: no parent, or the parent itself.
  for (const link_case c : {link_case{3, 7, 7},
                            {3, 3, 3},
                            {3, -1, 3},
                            {-1, 7, 0xFFFF},
                            {399, 7, 7},
                            {3, 399, 399},
                            {400, 7, 0xFFFF},
                            {0x7FFF, 7, 0xFFFF},
                            {3, 400, 3},
                            {3, 0x7FFF, 3}}) {
    SetUp();
    poke32(kFirstTable, kLinkSelect);
    poke32(kSecondTable, kFirstWord);
    kind(1);
    params({20});
    poke16(em + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(em + OBJ_PARENT_PART, u16(c.part));
    put(em + OBJ_LOCAL_POS, {5, 6, 7});
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(nr + SEQ_PARENT), c.link);
    // With a link index the local pose is copied (no linked pose).
    EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{5, 6, 7}));
    EXPECT_EQ(count(kMatrixProduct), 0);
    TearDown();
  }
  for (u32 list : {0u, 0xFFFFFFFFu}) {
    SetUp();
    poke32(kFirstTable, kLinkSelect);
    kind(1);
    poke32(em + EMITTER_PARAMS, list);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kAlloc), 0);
    EXPECT_EQ(peek32(em + OBJ_STATE_FLAGS), SF_TRIGGER | SF_RUN);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // Only 0 and -1 stop it: (1 + 1) & ~1 = 2 and (-2 + 1) & ~1 = 0xFFFFFFFE
  // spawn (the trigger is taken).
  for (u32 list : {1u, 0xFFFFFFFEu}) {
    SetUp();
    poke32(kFirstTable, kLinkSelect);
    poke32(kSecondTable, kKindFinish);
    kind(1);
    poke32(em + EMITTER_PARAMS, list);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kAlloc), 1) << std::hex << list;
    EXPECT_EQ(peek32(em + OBJ_STATE_FLAGS) & SF_TRIGGER, 0u) << std::hex << list;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(EmitterHandlerTest, BrokenLinkKeepsTheLastWorldPose) {
  struct break_case {
    const char* name;
    s16 part;
    bool parent_finished;
    s16 part_kind;
  };
  for (const break_case c : {break_case{"parent finished", -1, true, 2},
                             {"part finished parent", kPart, true, 2},
                             {"part of kind 3", kPart, false, 3}}) {
    SetUp();
    poke16(em + OBJ_PARENT_INDEX, kParent);
    poke16(em + OBJ_PARENT_PART, u16(c.part));
    poke32(record(kParent) + OBJ_STATE_FLAGS, c.parent_finished ? u32(SF_FINISHED) : 0u);
    poke16(record(kPart) + REC_KIND, u16(c.part_kind));
    put(em + OBJ_LOCAL_POS, {1, 2, 3});
    put(em + OBJ_WORLD_POS, {100, 200, 300});
    put_angles(em + OBJ_LOCAL_ANGLES, 10, 20, 30);
    put_angles(em + OBJ_WORLD_ANGLES, 0x1000, 0x2000, 0x3000);
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(s16(peek16(em + OBJ_PARENT_INDEX)), -1) << c.name;
    EXPECT_EQ(s16(peek16(em + OBJ_PARENT_PART)), -1) << c.name;
    EXPECT_EQ(get(em + OBJ_LOCAL_POS), (vec{100, 200, 300})) << c.name;
    EXPECT_EQ(get_angles(em + OBJ_LOCAL_ANGLES), (std::array<u16, 3>{0x1000, 0x2000, 0x3000})) << c.name;
    // The local matrix was built from the old local angles; no linked pose.
    EXPECT_EQ(read(em + OBJ_LOCAL_MATRIX)[0], 10) << c.name;
    EXPECT_EQ(count(kMatrixProduct), 0) << c.name;
    EXPECT_EQ(get(nr + SEQ_POS), (vec{100, 200, 300})) << c.name;
    TearDown();
  }
}

TEST_F(EmitterHandlerTest, LinkedPoseFollowsTheParentOrItsPart) {
  for (bool part : {false, true}) {
    SetUp();
    const u32 lits = part ? kPartLits : kParentLits;
    pokef(lits, 1.0f / 16384.0f);
    for (u32 t = 0; t < 4; ++t) {
      pokef(lits + 4 + 12 * t, 1.0f);
      pokef(lits + 8 + 12 * t, 1.0f);
      pokef(lits + 12 + 12 * t, 2147483648.0f);
    }
    const u32 followed = record(part ? kPart : kParent);
    poke16(em + OBJ_PARENT_INDEX, kParent);
    poke16(em + OBJ_PARENT_PART, part ? u16(kPart) : u16(kParent));
    poke16(record(kPart) + REC_KIND, 2);
    // A quarter turn: (x, y, z) -> (-z, y, x) as row vectors.
    const matrix turn = {0, 0, 16384, 0, 16384, 0, -16384, 0, 0};
    write(followed + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), turn);
    put(followed + (part ? PART_POS : OBJ_WORLD_POS), {1000, 2000, 3000});
    put(em + OBJ_LOCAL_POS, {10, 20, 30});
    put_angles(em + OBJ_LOCAL_ANGLES, 0, 0, 0);
    stub(kAngleMatrix, [](u32) { write(g::r(g::A3), kIdentity); });
    atan_results = {1234.0f};
    ASSERT_TRUE(go());
    EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{1000 - 30, 2020, 3010}));
    const auto& p = calls_of(kMatrixProduct);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].a[0], followed + (part ? PART_MATRIX : OBJ_WORLD_MATRIX));
    EXPECT_EQ(p[0].a[1], em + OBJ_LOCAL_MATRIX);
    EXPECT_EQ(p[0].a[2], em + OBJ_WORLD_MATRIX);
    EXPECT_EQ(read(em + OBJ_WORLD_MATRIX), turn);
    // Row 1 is level: the y angle alone, from (w20, w22).
    ASSERT_EQ(atans.size(), 1u);
    EXPECT_EQ(atans[0].y, -16384.0f);
    EXPECT_EQ(atans[0].x, 0.0f);
    EXPECT_EQ(get_angles(em + OBJ_WORLD_ANGLES), (std::array<u16, 3>{0, 1234, 0}));
    EXPECT_EQ(get(nr + SEQ_POS), (vec{970, 2020, 3010}));
    TearDown();
  }
}

TEST_F(EmitterHandlerTest, FirstTableLeadsToTheSpawnOrTheCoresJump) {
  kind(9);
  poke32(kFirstTable + 4 * 8, kSpawn);
  poke16(em + OBJ_PARENT_INDEX, 2);  // the link selection is skipped: no link index
  poke16(record(2) + OBJ_STATE_FLAGS, 0);
  // The parent pose's angle conversions as the game's data holds them, none
  // of them 0 (0 / 0 would reach the conversion as a NaN).
  fixture::put_consts(kParentLits + 4, kParentLits + 16, kParentLits + 28, kParentLits + 40, fixture::kAngleSetA);
  poke32(kSecondTable + 4 * 8, kFirstWord);
  params({33});
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(nr + SEQ_PARENT), 0xFFFFu);
  EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xDA000000u + 33);
}

// The first table's last kind and the one past it, with the word after the
// table leading to the link selection too: kind 9 takes its table word and
// links to the parent (its index reaches the block as the link); kind 10
// reads no table word and spawns at once, where the link selection would
// have stopped at the empty parameter list.
TEST_F(EmitterHandlerTest, FirstTableEndsAtKindNine) {
  struct Case {
    u32 kind;
    u16 parent_index;
    u32 list;
    u16 parent;
    u32 table;
  } cases[] = {{9, 2, kParams, 2, 0xDA000000u + 33}, {10, 0xFFFF, 0, 0xFFFF, 0xDA000000u + 10}};
  for (const auto& c : cases) {
    SetUp();
    kind(c.kind);
    poke32(kFirstTable + 4 * 8, kLinkSelect);
    poke32(kFirstTable + 4 * 9, kLinkSelect);
    poke16(em + OBJ_PARENT_INDEX, c.parent_index);
    poke16(record(2) + OBJ_STATE_FLAGS, 0);
    poke32(em + EMITTER_PARAMS, c.list);
    poke32(kSecondTable + 4 * 8, kFirstWord);
    params({33});
    ASSERT_TRUE(go()) << c.kind;
    EXPECT_EQ(count(kAlloc), 1) << c.kind;
    EXPECT_EQ(peek16(nr + SEQ_PARENT), c.parent) << c.kind;
    EXPECT_EQ(peek32(nr + SEQ_TABLE), c.table) << c.kind;
    TearDown();
  }
}

// The second table holds kinds 1 to 9: the words on both sides of it and
// its first and last word all lead to the block that takes the kind from
// the list (33), so only the kinds 1 and 9 reach it; kind 0 goes to the
// kind finish and is released, kind 10 goes there and takes its own entry.
TEST_F(EmitterHandlerTest, SecondTableHoldsKindsOneToNine) {
  struct Case {
    u32 kind;
    u32 table, handler;
    u16 flags;
  } cases[] = {
      {0, 0xEEEEEEEEu, kEmptyHandler, 0xC000},
      {1, 0xDA000000u + 33, 0xC0000000u + 33, 0x4000},
      {9, 0xDA000000u + 33, 0xC0000000u + 33, 0x4000},
      {10, 0xDA000000u + 10, 0xC0000000u + 10, 0x4000},
  };
  for (const auto& c : cases) {
    SetUp();
    kind(c.kind);
    for (const u32 a : {kSecondTable - 4, kSecondTable, kSecondTable + 4 * 8, kSecondTable + 4 * 9})
      poke32(a, kFirstWord);
    poke32(nr + SEQ_TABLE, 0xEEEEEEEEu);
    poke16(nr + REC_FLAGS, 0x4000);
    params({33});
    ASSERT_TRUE(go()) << c.kind;
    EXPECT_EQ(count(kAlloc), 1) << c.kind;
    EXPECT_EQ(peek32(nr + SEQ_TABLE), c.table) << c.kind;
    EXPECT_EQ(peek32(nr + REC_HANDLER), c.handler) << c.kind;
    EXPECT_EQ(peek16(nr + REC_FLAGS), c.flags) << c.kind;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(EmitterHandlerTest, BlockEntryResumesInTheFrameAndExits) {
  // Entered at a block with the routine's frame and registers in place.
  const u32 sp = kStackTop - kFrame;
  g::r(g::SP, sp);
  poke32(sp + 108, kHostSite + 8);
  poke32(sp + 100, 0x77777777u);
  g::r(g::S7, nr);
  g::r(g::S5, 1);
  g::r(g::FP, 9);
  poke32(nr + EMITTED_PARAMS, kParams);
  params({44});
  ASSERT_TRUE(run(kFirstWord));
  EXPECT_EQ(peek16(nr + SEQ_PARENT), 9u);
  EXPECT_EQ(peek32(nr + SEQ_TABLE), 0xDA000000u + 44);
  EXPECT_EQ(g::r(g::S7), 0x77777777u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

using EmitterHandlerDeathTest = EmitterHandlerTest;

TEST_F(EmitterHandlerDeathTest, ATableWordInsideTheRoutineThatIsNoEntryTraps) {
  kind(2);
  poke32(kFirstTable + 4, 0x8006A954u);
  EXPECT_EXIT(go(), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}

}  // namespace

// The linked pose with either index on both sides of the pool's end: the
// pool's last record carries as the parent or as its part; a parent index
// past the pool names no parent (the local pose is copied, the indices stay),
// a part index past it leaves the parent carrying.
TEST_F(EmitterHandlerTest, LinkedPoseIndicesAtThePoolsEnd) {
  struct Case {
    s16 parent, part;
    u32 carrier_matrix;  // 0: no linked pose
  } cases[] = {
      {399, 399, record(399) + OBJ_WORLD_MATRIX},
      {kParent, 399, record(399) + PART_MATRIX},
      {400, kPart, 0},
      {0x7FFF, kPart, 0},
      {kParent, 400, record(kParent) + OBJ_WORLD_MATRIX},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kParentLits, 1.0f / 16384.0f);
    pokef(kPartLits, 1.0f / 16384.0f);
    // Both poses' angle conversions as the game's data holds them, none of
    // them 0 (0 / 0 would reach the conversion as a NaN).
    fixture::put_consts(kParentLits + 4, kParentLits + 16, kParentLits + 28, kParentLits + 40, fixture::kAngleSetA);
    fixture::put_consts(kPartLits + 4, kPartLits + 16, kPartLits + 28, kPartLits + 40, fixture::kAngleSetB);
    poke16(record(kPart) + REC_KIND, 2);
    pool_bounds::fill_past_pool();
    pool_bounds::copy_record(c.parent == 399 ? kParent : kPart, 399);
    poke16(em + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(em + OBJ_PARENT_PART, u16(c.part));
    put(em + OBJ_LOCAL_POS, {10, 20, 30});
    put(em + OBJ_WORLD_POS, {-1, -2, -3});
    stub(kAngleMatrix, [](u32) { write(g::r(g::A3), kIdentity); });
    atan_results = {0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(go()) << c.parent << " " << c.part;
    const auto& p = calls_of(kMatrixProduct);
    if (c.carrier_matrix == 0) {
      EXPECT_TRUE(p.empty()) << c.parent;
      EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{10, 20, 30})) << c.parent;
    } else {
      ASSERT_EQ(p.size(), 1u) << c.parent << " " << c.part;
      EXPECT_EQ(p[0].a[0], c.carrier_matrix) << c.parent << " " << c.part;
    }
    EXPECT_EQ(s16(peek16(em + OBJ_PARENT_INDEX)), c.parent) << c.parent << " " << c.part;
    EXPECT_EQ(s16(peek16(em + OBJ_PARENT_PART)), c.part) << c.parent << " " << c.part;
    TearDown();
  }
}
