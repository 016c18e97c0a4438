// The part that also draws its root object's model: the second position
// (the part's x and z through the root's frame), the second matrix (the
// root's turned about y), the anchor height, and when the second draw is
// left out.
#include "guest/multipart_models/tests/part_test.h"

using namespace mpt;

namespace {

constexpr u32 kRoutine = 0x8004BBC8u;
constexpr u32 kSp = 0x803F0000u - 144;  // the fixture's stack top less the frame

class ObjectModelPartsTest : public PartTest {
 protected:
  void SetUp() override {
    PartTest::SetUp();
    poke16(kRoot + OBJ_MODEL, 400);
    set_mat(kRoot + OBJ_WORLD_MATRIX, kTurnZ);
    pokef(0x802C02C8u, 1.0f / 8192.0f);  // the second transform doubles
    track_off = {100, 999, -3};
  }
};

TEST_F(ObjectModelPartsTest, DrawsTheObjectModelInTheRootsFrame) {
  run_part(kRoutine);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].routine, kModelPacket);
  EXPECT_EQ(packets[0].a[0], 200u);
  EXPECT_EQ(packets[0].a[1], kPart + PART_POS);
  const packet& p = packets[1];
  EXPECT_EQ(p.routine, kModelPacket);
  EXPECT_EQ(p.a[0], 400u);
  EXPECT_EQ(p.a[1], kSp + 40);
  EXPECT_EQ(p.a[2], kSp + 56);
  EXPECT_EQ(p.ra, 0x8004C490u);
  // (X, 0, Z) = (100, 0, -3) doubled and turned: offset y plays no part.
  EXPECT_EQ(p.pos, (vec3{1000, 2200, 2994}));
  EXPECT_EQ(p.mat, kTurnZ);
}

TEST_F(ObjectModelPartsTest, SecondMatrixTurnsAboutY) {
  struct turn_case {
    s16 ay;
    mat9 root, expected;
  };
  const turn_case cases[] = {
      {0x4000, kTurnZ, {0, 0, -0x4000, -0x4000, 0, 0, 0, 0x4000, 0}},
      {0x1000,
       {0x3000, 0x0400, -0x0900, -0x1000, 0x3800, 0x0100, 0x0800, -0x0200, 0x3C00},
       {10569, 1142, -8007, -4096, 14336, 256, 6594, -82, 13309}},
  };
  for (const turn_case& k : cases) {
    SetUp();
    poke16(kSineTable + 2 * 0x1000, 6270);
    poke16(kSineTable + 2 * 0x5000, 15137);
    set_mat(kRoot + OBJ_WORLD_MATRIX, k.root);
    track_ang = {0x2222, k.ay, 0x3333};
    run_part(kRoutine);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].mat, k.expected) << k.ay;
    TearDown();
  }
}

TEST_F(ObjectModelPartsTest, MirroredRootMirrorsTheSecondDraw) {
  poke16(kRoot + OBJ_PART_CONTROL, PARTC_MIRRORED);
  track_ang = {0, -0x4000, 0};  // mirrored to a quarter turn
  run_part(kRoutine);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[1].pos, (vec3{1000, 1800, 2994}));
  EXPECT_EQ(packets[1].mat, (mat9{0, 0, -0x4000, -0x4000, 0, 0, 0, 0x4000, 0}));
}

TEST_F(ObjectModelPartsTest, FlagsAndExitsDecideTheDraws) {
  struct draw_case {
    u16 flags;
    s16 obj_model, look, phase, model;
    std::vector<u32> builders;
    s32 second_y;
  };
  const draw_case cases[] = {
      {0x0020, 400, 0, 2, 200, {kModelPacket, kModelPacket}, -777},
      {0x0200, 400, 0, 2, 200, {kModelPacketAlt, kModelPacket}, 2200},
      {0x0010, 400, 0, 2, 200, {kModelPacket}, 0},
      {0x0000, 127, 0, 2, 200, {kModelPacket}, 0},
      {0x0000, 128, 0, 2, 200, {kModelPacket, kModelPacket}, 2200},  // the first model number is drawn
      {0x0000, 400, -1, 2, 200, {}, 0},
      {0x0000, 400, 0, 2, 127, {}, 0},
      {0x0000, 400, 0, 0, 200, {}, 0},
  };
  for (const draw_case& k : cases) {
    SetUp();
    fill(0x802CEF20u, 12, 0xAA);
    poke16(kRoot + OBJ_DRAW_FLAGS, k.flags);
    poke16(kRoot + OBJ_MODEL, u16(k.obj_model));
    poke16(kRoot + OBJ_DRAW_SELECT, u16(k.look));
    poke16(kRoot + OBJ_FRAME_STATE, u16(k.phase));
    poke16(kPart + PART_MODEL, u16(k.model));
    run_part(kRoutine);
    std::vector<u32> got;
    for (const packet& p : packets) got.push_back(p.routine);
    EXPECT_EQ(got, k.builders) << std::hex << k.flags << " " << k.obj_model;
    if (packets.size() == 2) {
      EXPECT_EQ(packets[1].pos, (vec3{1000, k.second_y, 2994}));
    }
    EXPECT_EQ(peek32(0x802CEF20u), 0xAAAAAAAAu);
    TearDown();
  }
}

// The part's own pose with every term showing, through its own scale.
TEST_F(ObjectModelPartsTest, FullPoseThroughItsOwnScale) {
  check_full_pose(kRoutine, 0x802C02C4u, [this] { poke16(kRoot + OBJ_MODEL, 400); });
}

// The object's model placed through a full root frame with the second
// scale (no power of two, the part's own scale another): the part's x and
// z offsets along columns of the root's matrix, y left out.
TEST_F(ObjectModelPartsTest, SecondPlacementOnAFullRootFrame) {
  set_mat(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameA);
  set_pos(kRoot + OBJ_WORLD_POS, {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
  pokef(0x802C02C4u, 7.0f / 65536.0f);
  pokef(0x802C02C8u, 3.0f / 65536.0f);
  on_root();
  track_off = {fixture::kTrackOffset[0], fixture::kTrackOffset[1], fixture::kTrackOffset[2]};
  run_part(kRoutine);
  ASSERT_EQ(packets.size(), 2u);
  const auto want = fixture::part_position({fixture::kTrackOffset[0], 0, fixture::kTrackOffset[2]}, fixture::kFrameA,
                                           fixture::kFramePos, 3.0f / 65536.0f);
  EXPECT_EQ(packets[1].pos, (vec3{want[0], want[1], want[2]}));
}

}  // namespace
