// The swinging carried object: update and removal, the swing before the
// local matrix, the world transform from parent, link record or its own
// values, the detach, the world angles, and the model draw.
#include "guest/swings_and_aims/tests/carried_fixture.h"

using namespace carried_test;

namespace {

class SwingingObjectTest : public CarriedTest {
 protected:
  void SetUp() override {
    CarriedTest::SetUp();
    start(kSwingingConsts);
  }
  bool go() {
    g::r(g::A0, kRec);
    return run(kSwingingObject);
  }
};

}  // namespace

TEST_F(SwingingObjectTest, CarriedByParent) {
  carrier(kParent + 584, kParent + 204, -2000, 2000, 3000);
  poke32(kRec + 24, 0x00010001u);
  for (u32 i = 0; i < 3; ++i) poke32(kRec + 228 + 4 * i, 0xEEEE0000u + i);
  canaries();
  ASSERT_TRUE(go());
  expect_canaries();
  expect_frame(calls_of(kObjectUpdate)[0].sp, 16, 7, 44, 48, 52);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kObjectUpdate, kAngleMatrix, kMatrixProduct, kArctan, kModelPacket}));
  EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], kRec + 24);
  const auto m = calls_of(kAngleMatrix)[0];
  EXPECT_EQ(std::vector<u32>(m.a, m.a + 4), (std::vector<u32>{0x0A00, 0x0A01, 0x0A02, kRec + 564}));
  const auto p = calls_of(kMatrixProduct)[0];
  EXPECT_EQ(std::vector<u32>(p.a, p.a + 3), (std::vector<u32>{kParent + 584, kRec + 564, kRec + 584}));
  // (100.5, 100, -300) + (-2000, 2000, 3000), truncated toward zero.
  EXPECT_EQ(words(kRec + 204), (std::vector<u32>{u32(-1899), 2100, 2700}));
  EXPECT_EQ(angles(), (std::vector<u32>{0, 0x20, 0}));  // identity: y of the parent set, x and z 0
  EXPECT_EQ(atan_args, (std::vector<std::pair<u32, u32>>{args(0.0f, 16384.0f)}));
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(std::vector<u32>(d.a, d.a + 3), (std::vector<u32>{0x155, kRec + 204, kRec + 584}));
  EXPECT_EQ(peek32(kRec + 24), 0x00000001u);
  EXPECT_EQ(words(kRec + 228), (std::vector<u32>{0xEEEE0000u, 0xEEEE0001u, 0xEEEE0002u}));  // no previous position
}

TEST_F(SwingingObjectTest, CarrierChoice) {
  enum How { PARENT, LINK, DETACH, FREE };
  struct Case {
    s16 parent, link;
    u16 link_kind;
    bool parent_removed;
    How how;
  } cases[] = {
      {11, 11, 2, false, PARENT}, {11, -1, 2, false, PARENT}, {11, 12, 2, false, LINK},
      {11, 12, 3, false, DETACH}, {11, 12, 2, true, DETACH},  {11, 11, 2, true, DETACH},
      {-1, 12, 2, false, FREE},   {400, 11, 2, false, FREE},  // past the pool: no carrier
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(kRec + OBJ_PARENT_PART, u16(c.link));
    poke16(kLink + 10, c.link_kind);
    if (c.parent_removed) poke32(kParent + 24, 0x08000000u);
    carrier(kParent + 584, kParent + 204, 1000, 2000, 3000);
    carrier(kLink + 188, kLink + 128, 1000, 2000, 3000);
    ASSERT_TRUE(go());
    const auto where = ::testing::Message() << c.parent << " " << c.link << " " << c.link_kind;
    std::vector<u32> calls{kObjectUpdate, kAngleMatrix};
    if (c.how == PARENT || c.how == LINK) calls.insert(calls.end(), {kMatrixProduct, kArctan});
    calls.push_back(kModelPacket);
    EXPECT_EQ(called_addrs(), calls) << where;
    switch (c.how) {
      case PARENT:
        EXPECT_EQ(words(kRec + 204), (std::vector<u32>{1100, 2100, 2700})) << where;
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], kParent + 584);
        EXPECT_EQ(angles(), (std::vector<u32>{0, 0x20, 0}));
        break;
      case LINK:
        // Twice the parent's scale: (201, 200, -600) + the link's position.
        EXPECT_EQ(words(kRec + 204), (std::vector<u32>{1201, 2200, 2400})) << where;
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], kLink + 188);
        EXPECT_EQ(angles(), (std::vector<u32>{0, 0x60, 0}));
        break;
      case DETACH:
        EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), 0xFFFFu) << where;
        EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), 0xFFFFu);
        EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::vector<u32>{0x3000, 0x3001, 0x3002}));
        EXPECT_EQ(halves(kRec + 248, 3), (std::vector<u32>{0x0B00, 0x0B01, 0x0B02}));
        EXPECT_EQ(halves(kRec + 564, 9), halves(kRec + 584, 9));
        EXPECT_EQ(peek16(kRec + 584), 0x0C00u);  // the world transform stays
        EXPECT_EQ(words(kRec + 204), (std::vector<u32>{0x3000, 0x3001, 0x3002}));
        break;
      case FREE:
        EXPECT_EQ(words(kRec + 204), (std::vector<u32>{100, 201, 300})) << where;
        EXPECT_EQ(angles(), (std::vector<u32>{0x0A00, 0x0A01, 0x0A02}));
        EXPECT_EQ(halves(kRec + 584, 9), halves(kRec + 564, 9));
        EXPECT_EQ(peek16(kRec + 584), 0x0100u);  // the local matrix of this frame
        EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), u16(c.parent));
        break;
    }
    TearDown();
  }
}

TEST_F(SwingingObjectTest, WorldAngles) {
  struct Case {
    std::initializer_list<u16> m;
    std::vector<u32> angles;
    std::vector<std::pair<u32, u32>> atan;
  } cases[] = {
      // Upright: x from the sign of M21, y from (-M02, M00), z 0.
      {{0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000, 0}, {0x4000, 0x10, 0}, {{f32_bits(-8192.0f), f32_bits(16384.0f)}}},
      {{0x4000, 0, 0, 0, 0, 0, 0, 0, 0}, {0x4000, 0x10, 0}, {{0x80000000u, f32_bits(16384.0f)}}},
      {{0x4000, 0, 0, 0, 0, 0, 0, 0xFFFF, 0}, {0xC000, 0x10, 0}, {{0x80000000u, f32_bits(16384.0f)}}},
      // Row 1 along y (M11 > 0): x and z 0.
      {{0, 0, 0x4000, 0, 0x0001, 0, 0x4000, 0, 0}, {0, 0x20, 0}, {args(16384.0f, 0.0f)}},
      // M11 = 0 takes the full step: x from (-M21, |(M20, M22)|), z from rows 0 and 2.
      {{0x4000, 0x1000, 0, 0, 0, 0, 0, 0, 0x4000},
       {0x30, 0x20, 0x40},
       {args(0.0f, 16384.0f), {0x80000000u, f32_bits(16384.0f)}, args(4096.0f, 16384.0f)}},
  };
  for (const auto& c : cases) {
    SetUp();
    set_world(c.m);
    ASSERT_TRUE(go());
    EXPECT_EQ(angles(), c.angles) << std::hex << *c.m.begin();
    EXPECT_EQ(atan_args, c.atan);
    EXPECT_EQ(count(kModelPacket), 1);
    TearDown();
  }
}

// Carried by the parent or through the link record: every step of the
// world angles through each path's own triples.
TEST_F(SwingingObjectTest, EveryTermAndEveryTripleOfBothPaths) {
  check_every_triple([this] { return go(); });
}

TEST_F(SwingingObjectTest, UpdatePauseAndRemoval) {
  struct Case {
    s16 pause, hold;
    u32 key, state, sets;
    bool update;
    s16 hold_after;
    u32 state_after;
    bool removed;
  } cases[] = {
      {0, 0, 0x1234, 0x00010001u, 0, true, 0, 0x00000001u, false},
      {0, 5, 0x1234, 0x00010001u, 0, false, 0, 0x00000001u, false},
      {0, 0, 0, 0x00010001u, 0, false, 0, 0x00000001u, false},
      {1, 5, 0x1234, 0x08010000u, 0, false, 5, 0x08010000u, false},  // paused: the removal bit waits
      {0, 0, 0x1234, 0x00010000u, 0x08000000u, true, 0, 0x08000000u, true},
      {0, 5, 0x1234, 0x08000000u, 0, false, 0, 0x08000000u, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + 668, u16(c.hold));
    poke32(kRec + 32, c.key);
    poke32(kRec + 24, c.state);
    poke16(kRec + 8, 0x0003);
    update_sets = c.sets;
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kObjectUpdate), c.update ? 1 : 0) << c.pause << " " << c.hold;
    EXPECT_EQ(s16(peek16(kRec + 668)), c.hold_after);
    EXPECT_EQ(peek32(kRec + 24), c.state_after);
    EXPECT_EQ(peek16(kRec + 8), c.removed ? 0x8003u : 0x0003u);
    EXPECT_EQ(count(kAngleMatrix), c.removed ? 0 : 1);
    EXPECT_EQ(count(kModelPacket), c.removed ? 0 : 1);
    if (c.removed) {
      EXPECT_EQ(words(kRec + 204), (std::vector<u32>{0x3000, 0x3001, 0x3002}));
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SwingingObjectTest, SwingBeforeTheLocalMatrixAndModel) {
  // A swing under way moves the y angle before the matrix is built; not while paused.
  for (s16 pause : {0, 1}) {
    SetUp();
    poke16(prog::kPause, u16(pause));
    poke16(kRec + 14, 0x0111);
    poke16(kRec + 16, 0x0100);
    poke16(kRec + 18, 0x0A01);
    ASSERT_TRUE(go());
    EXPECT_EQ(calls_of(kAngleMatrix)[0].a[1], pause ? 0x0A01u : 0x0B01u);
    EXPECT_EQ(peek16(kRec + 250), pause ? 0x0A01u : 0x0B01u);
    EXPECT_EQ(peek16(kRec + 14), 0x0111u);
    TearDown();
  }
  // Model 0 is drawn, a negative one is not.
  SetUp();
  poke16(kRec + 640, 0);
  ASSERT_TRUE(go());
  ASSERT_EQ(count(kModelPacket), 1);
  EXPECT_EQ(calls_of(kModelPacket)[0].a[0], 0u);
  SetUp();
  poke16(kRec + 640, 0xFFFF);
  ASSERT_TRUE(go());
  EXPECT_EQ(count(kModelPacket), 0);
  EXPECT_EQ(count(kArctan), 1);
}
