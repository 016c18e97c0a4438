// The wrappers of the multi-part step: the publishing ones fill a point slot
// with the part's point, the drawing ones draw a further model at the part's
// offset in the object's frame, turned about y by the part's angle.
#include "guest/multipart_placement/tests/placement_test.h"
#include "guest/testing/pool_bounds.h"

using namespace plt;

namespace {

class PartWrappersTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    // The steps leave the part's world point and local offset as they like.
    for (u32 step : {kPartStep, kBlendedPart})
      stub(step, [](u32) {
        const u32 part = g::r(g::A0);
        g::wr32(part + PART_POS, 123);
        g::wr32(part + PART_POS + 4, 999);
        g::wr32(part + PART_POS + 8, u32(-456));
      });
    poke32(kObj + OBJ_WORLD_POS + 4, 2000);
    poke32(kObj + OBJ_ALT_HEIGHT, u32(-777));
    fill(kPointSlot1, 12, 0xA1);
    fill(kPointSlot2, 12, 0xA2);
    fill(kPointSlot3, 12, 0xA3);
  }
};

TEST_F(PartWrappersTest, PublishingWrappersFillTheirSlot) {
  struct wrapper {
    u32 routine, step, slot;
  };
  const wrapper wrappers[] = {
      {0x80062678u, kPartStep, kPointSlot3},
      {0x800626FCu, kPartStep, kPointSlot1},
      {0x800608ECu, kBlendedPart, kPointSlot3},
      {0x80060970u, kBlendedPart, kPointSlot1},
  };
  struct flag_case {
    u16 flags;
    s32 want_y;
  };
  const flag_case cases[] = {{0x0000, 2000}, {0x0010, 2000}, {0x0020, -777}, {0xFFFF, -777}};
  for (const wrapper& w : wrappers) {
    for (const flag_case& k : cases) {
      SetUp();
      poke16(kObj + OBJ_DRAW_FLAGS, k.flags);
      run_part(w.routine);
      EXPECT_EQ(called_addrs(), (std::vector<u32>{w.step}));
      EXPECT_EQ(calls()[0].a[0], kPart);
      EXPECT_EQ(get_pos(w.slot), (vec3{123, k.want_y, -456}));
      EXPECT_EQ(peek32(w.slot == kPointSlot1 ? kPointSlot3 : kPointSlot1),
                w.slot == kPointSlot1 ? 0xA3A3A3A3u : 0xA1A1A1A1u);
      EXPECT_EQ(peek32(kPointSlot2), 0xA2A2A2A2u);
      TearDown();
    }
  }
}

struct drawing {
  u32 routine, step, scale, other_scale, last;
};
constexpr drawing kOwn{0x80062334u, kPartStep, 0x802C07A0u, 0x802C0764u, 0x80062674u};
constexpr drawing kSecond{0x80060588u, kBlendedPart, 0x802C0764u, 0x802C07A0u, 0x800608E8u};

TEST_F(PartWrappersTest, ExtraModelPlacementAndTurn) {
  struct geo_case {
    float scale;
    s16 angle;
    vec3 origin;
    mat9 m;
    vec3 want_pos;
    mat9 want_mat;
  };
  const mat9 tilted = {0x4000, 0, 0, 0, 0x4000, 0, 0x1000, 0, 0x2000};
  const geo_case cases[] = {
      {1.0f / 16384, 0, {1000, 2000, 3000}, kQuarter, {1000, 2010, 2997}, kQuarter},
      {1.0f / 16384,
       0x4000,
       {1000, 2000, 3000},
       kQuarter,
       {1000, 2010, 2997},
       {0, 0, -0x4000, -0x4000, 0, 0, 0, 0x4000, 0}},
      // sin = -32768: its negation stays -32768; 1009.25 -> 1009, 2998.5 -> 2998.
      {1.0f / 16384,
       0x0100,
       {1000, 2000, 3000},
       tilted,
       {1009, 2000, 2998},
       {-0x2000, 0, -0x4000, 0, 0x4000, 0, -0x8000, 0, 0}},
      {1.0f / 32768, 0, {0, 0, 0}, kIdentity, {-1, 0, 1}, kIdentity},  // -1.5 -> -1, 1.5 -> 1
  };
  for (const drawing& d : {kOwn, kSecond}) {
    for (const geo_case& k : cases) {
      SetUp();
      poke16(kSineTable + 2 * 0x0100, 0x8000);
      poke16(kSineTable + 2 * 0x4100, 0);
      pokef(d.scale, k.scale);
      pokef(d.other_scale, 1000.0f);
      poke16(kObj + OBJ_MODEL, 640);
      poke16(kObj + OBJ_PARENT_INDEX, kObjIndex);  // the second object is the object itself
      poke16(kObj + OBJ_PARENT_PART, 0xFFFF);
      set_pos(kObj + OBJ_WORLD_POS, k.origin);
      set_mat(kObj + OBJ_WORLD_MATRIX, k.m);
      const bool halves = k.scale < 1.0f / 20000;
      set_pos(kPart + PART_OFFSET, {halves ? -3 : 10, 31337, halves ? 3 : -3});
      poke16(kPart + PART_ANGLES + 2, u16(k.angle));
      const u32 mults = kq_n_mults;
      run_part(d.routine);
      EXPECT_EQ(kq_n_mults - mults, 12u);  // the turn about y: two products for each of 6 elements
      ASSERT_EQ(packets.size(), 1u);
      EXPECT_EQ(called_addrs(), (std::vector<u32>{d.step, kModelPacket}));
      EXPECT_EQ(packets[0].model, 640u);
      EXPECT_EQ(packets[0].pos_addr, kStackTop - 88 + 32);
      EXPECT_EQ(packets[0].mat_addr, kStackTop - 88 + 48);
      EXPECT_EQ(packets[0].ra, d.last - 0x0Cu);
      EXPECT_EQ(packets[0].pos, k.want_pos);
      EXPECT_EQ(packets[0].mat, k.want_mat);
      TearDown();
    }
  }
}

TEST_F(PartWrappersTest, OwnModelTests) {
  struct own_case {
    s16 selector, part_model, model;
    u16 flags;
    bool drawn;
    s32 want_y;
  };
  const own_case cases[] = {
      {-1, 200, 640, 0, false, 0},  {0, 200, 640, 0, true, 2000},    {0, 127, 640, 0, false, 0},
      {0, 128, 640, 0, true, 2000}, {0, 200, 127, 0, false, 0},      {0, 200, 128, 0, true, 2000},
      {0, 200, -640, 0, false, 0},  {0, 200, 640, 0x0010, false, 0}, {0, 200, 640, 0x0020, true, -777},
  };
  for (const own_case& k : cases) {
    SetUp();
    poke16(kObj + OBJ_DRAW_SELECT, u16(k.selector));
    poke16(kPart + PART_MODEL, u16(k.part_model));
    poke16(kObj + OBJ_MODEL, u16(k.model));
    poke16(kObj + OBJ_DRAW_FLAGS, k.flags);
    set_pos(kObj + OBJ_WORLD_POS, {0, 2000, 0});
    run_part(kOwn.routine);
    ASSERT_EQ(packets.size(), k.drawn ? 1u : 0u) << k.selector << " " << k.part_model << " " << k.model;
    if (k.drawn) {
      EXPECT_EQ(packets[0].model, u32(s32(k.model)));
      EXPECT_EQ(packets[0].pos, (vec3{0, k.want_y, 0}));
    }
    TearDown();
  }
}

TEST_F(PartWrappersTest, SecondObjectModelTests) {
  constexpr s32 kSecondIndex = 25;
  const u32 second = rec(kSecondIndex);
  struct second_case {
    s16 anchor, anchor_part, model;
    u16 flags, own_flags;
    bool drawn;
    s32 want_y;
  };
  const second_case cases[] = {
      {-1, -1, 640, 0, 0, false, 0},
      {kSecondIndex, kSecondIndex, 640, 0, 0, true, 2000},
      {kSecondIndex, -1, 640, 0, 0x0030, true, 2000},  // the object's own flags do not count
      {kSecondIndex, 7, 640, 0, 0, false, 0},
      {kSecondIndex, -1, 127, 0, 0, false, 0},
      {kSecondIndex, -1, 640, 0x0010, 0, false, 0},
      {kSecondIndex, -1, 640, 0x0020, 0, true, 5555},
  };
  for (const second_case& k : cases) {
    SetUp();
    fill(second, 696, 0);
    poke16(kObj + OBJ_DRAW_SELECT, 0xFFFF);  // not read by this wrapper
    poke16(kPart + PART_MODEL, 0);
    poke16(kObj + OBJ_PARENT_INDEX, u16(k.anchor));
    poke16(kObj + OBJ_PARENT_PART, u16(k.anchor_part));
    poke16(kObj + OBJ_DRAW_FLAGS, k.own_flags);
    poke16(kObj + OBJ_MODEL, 999);
    poke16(second + OBJ_MODEL, u16(k.model));
    poke16(second + OBJ_DRAW_FLAGS, k.flags);
    poke32(second + OBJ_ALT_HEIGHT, 5555);
    set_pos(kObj + OBJ_WORLD_POS, {0, 2000, 0});
    run_part(kSecond.routine);
    ASSERT_EQ(packets.size(), k.drawn ? 1u : 0u) << k.anchor << " " << k.anchor_part;
    if (k.drawn) {
      EXPECT_EQ(packets[0].model, u32(s32(k.model)));
      EXPECT_EQ(packets[0].pos, (vec3{0, k.want_y, 0}));
    }
    TearDown();
  }
}

// The second object's indices on both sides of the pool's end: the pool's
// last record gives the model; an index past the pool, or below 0 other than
// -1, is none: an object index that is none draws nothing, a part index that
// is none draws the object's own model. The record past the pool would give
// a model too.
TEST_F(PartWrappersTest, SecondObjectIndicesAtThePoolsEnd) {
  constexpr s32 kSecondIndex = 25;
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      fill(rec(kSecondIndex), 696, 0);
      poke16(rec(kSecondIndex) + OBJ_MODEL, 640);
      pool_bounds::copy_record(kSecondIndex, 399);
      pool_bounds::copy_record(kSecondIndex, 400);
      poke16(kPart + PART_MODEL, 0);
      poke16(kObj + OBJ_PARENT_INDEX, as_part ? u16(kSecondIndex) : u16(edge.index));
      poke16(kObj + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
      poke16(kObj + OBJ_MODEL, 999);
      run_part(kSecond.routine);
      const bool drawn = as_part ? !edge.in_pool : edge.in_pool;
      ASSERT_EQ(packets.size(), drawn ? 1u : 0u) << edge.index << " " << as_part;
      if (drawn) {
        EXPECT_EQ(packets[0].model, 640u);
      }
      TearDown();
    }
  }
}

// The part's owner on both sides of the pool's end, after the step: the
// pool's last record is the object as any other; an owner past the pool or
// below it (-1 included) names no record, and the wrapper then publishes and
// draws nothing, although the record past the pool would give a point and a
// model.
TEST_F(PartWrappersTest, AnOwnerOutsideThePoolIsPublishedAndDrawnOnNothing) {
  const s16 owners[] = {399, 400, 0x7FFF, -1, -2};
  const u32 routines[] = {0x80062678u, 0x800626FCu, 0x800608ECu, 0x80060970u, kOwn.routine, kSecond.routine};
  for (u32 routine : routines) {
    for (s16 owner : owners) {
      SetUp();
      const bool in_pool = owner == 399;
      poke16(kObj + OBJ_MODEL, 640);
      poke16(kPart + PART_MODEL, 200);
      poke16(kObj + OBJ_PARENT_INDEX, 399);  // the second object: the owner's copy at 399
      poke16(kObj + OBJ_PARENT_PART, 0xFFFF);
      pool_bounds::copy_record(kObjIndex, 399);
      pool_bounds::copy_record(kObjIndex, 400);
      pool_bounds::copy_record(kObjIndex, -1);
      pool_bounds::copy_record(kObjIndex, -2);
      poke16(kPart + PART_OWNER, u16(owner));
      run_part(routine);
      const bool draws = routine == kOwn.routine || routine == kSecond.routine;
      EXPECT_EQ(calls().size(), in_pool && draws ? 2u : 1u) << std::hex << routine << std::dec << " " << owner;
      EXPECT_EQ(packets.size(), in_pool && draws ? 1u : 0u) << std::hex << routine << std::dec << " " << owner;
      if (!draws) {
        const u32 slot = (routine == 0x80062678u || routine == 0x800608ECu) ? kPointSlot3 : kPointSlot1;
        const u32 canary = slot == kPointSlot3 ? 0xA3A3A3A3u : 0xA1A1A1A1u;
        EXPECT_EQ(peek32(slot), in_pool ? 123u : canary) << std::hex << routine << std::dec << " " << owner;
        EXPECT_EQ(peek32(slot + 4), in_pool ? 2000u : canary) << std::hex << routine << std::dec << " " << owner;
      }
      TearDown();
    }
  }
}

}  // namespace
