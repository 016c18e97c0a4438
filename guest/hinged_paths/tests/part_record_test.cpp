// The part record handler: flags from the owners, reset, initialisation from
// the part definition, the path and the world pose, frame lists and draws.
#include <gtest/gtest.h>

#include "guest/hinged_paths/tests/hinged_test.h"
#include "guest/testing/fixture_values.h"

using namespace hinged_paths;

namespace {

// Runs the part record handler on one record with two owners and checks the record's fields and
// the draws that follow. The first owner's frame state steers the run: 0 resets the part, 1 fills
// it from its definition, and 2, the fixture's default, moves and draws it. The tests go through
// those stages in that order. Moving places the part along its path in the owner's frame, after
// which either a timed frame list or a single model number decides what is drawn.
constexpr u32 kHandler = 0x8006D5A8u;
// Addresses in guest memory where the tests build their own definition table and frame list.
constexpr u32 kDefs = 0x80210000u, kList = 0x80220000u;

// Ties the part to its owners by the indices at 96 and 98 and starts it on definition 2. The owner
// has an identity matrix and the time divisor at 184 is 1, so a test sees only the effects of what
// it changes.
class PartRecordTest : public HingedTest {
 protected:
  static constexpr s32 kSelf = 30, kOwner = 4, kCoOwner = 5;
  const u32 s = record(kSelf), o = record(kOwner), b = record(kCoOwner);
  void SetUp() override {
    HingedTest::SetUp();
    pokef(0x802C0AE8u, 1.0f / 16384.0f);
    poke16(s + 96, kOwner);
    poke16(s + 98, kCoOwner);
    poke16(s + 288, 2);
    poke32(o + HINGED_TABLE, kDefs);
    poke16(o + OBJ_FRAME_STATE, 2);
    write(o + OBJ_WORLD_MATRIX, kIdentity);
    poke32(s + 184, 1);
    stub_seq(kRandomByte, {0});
    script_read(kDipSwitches, {0x00FFu});
    // The entries are 8 bytes apart, and the first word carries the kind in its low bits, so a
    // list pointer found in the record tells which entry it came from. Entries 0 and 462 are not
    // filled, as neither should be used.
    for (s32 k = 1; k <= 461; ++k) poke32(kKindTable + 8 * u32(k), 0xDA000000u + u32(k));
  }
  bool go() {
    g::r(g::A0, s);
    return run(kHandler);
  }
  // Definition 2 (the part's), words in order.
  void definition(const std::vector<s32>& w) {
    // Definitions are numbered from 1 and are 17 words, or 68 bytes, long, so number 2 starts at
    // kDefs + 68.
    for (size_t i = 0; i < w.size(); ++i) poke32(kDefs + 68 + 4 * u32(i), u32(w[i]));
  }
  // Writes pairs of start time and model, 4 bytes each, and points the record at them. A model of
  // -1 closes the list, and its time is the end time.
  void list(const std::vector<std::pair<s16, s16>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      poke16(kList + 4 * u32(i), u16(entries[i].first));
      poke16(kList + 4 * u32(i) + 2, u16(entries[i].second));
    }
    poke32(s + 176, kList);
  }
  // Frame lists draw through kModelPacketParam and single models through kModelPacket, so this
  // sees list draws only. It gives -1 when there were none.
  s32 drawn_frame() {
    const auto& d = calls_of(kModelPacketParam);
    return d.empty() ? -1 : s32(d.back().a[0]);
  }
};

// Only one bit is taken from each owner: 0x4006 | 0x8000 | 0x0010 = 0xC016. The owner's bit 0x0001
// must not come across, or the result would be 0xC017. Once 0x8000 arrives the run ends, so the
// position stays and the model 200 is not drawn.
TEST_F(PartRecordTest, OwnersReleaseMarkEndsTheRun) {
  poke16(s + REC_FLAGS, 0x4006);
  poke16(o + REC_FLAGS, 0x8001);
  poke16(b + REC_FLAGS, 0x0010);
  poke16(s + 100, 200);
  put(s + 128, {1, 2, 3});
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(s + REC_FLAGS), 0xC016u);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(get(s + 128), (vec{1, 2, 3}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The reset clears the six words from 116 to 139, which are the path offset and the world
// position, copies a stored matrix and drops the list pointer. The frame counter at 212 keeps its
// 7, and nothing is drawn.
TEST_F(PartRecordTest, OwnerStateZeroResetsThePart) {
  poke16(o + OBJ_FRAME_STATE, 0);
  const matrix reset = {11, -12, 13, 14, 15, 16, 17, 18, -19};
  write(0x802C2E9Cu, reset);
  for (u32 off = 116; off < 140; off += 4) poke32(s + off, 0x5555u);
  list({{0, 500}, {4, -1}});
  poke16(s + 212, 7);
  poke16(s + 100, 200);
  ASSERT_TRUE(go());
  for (u32 off = 116; off < 140; off += 4) EXPECT_EQ(peek32(s + off), 0u) << off;
  EXPECT_EQ(read(s + 188), reset);
  EXPECT_EQ(peek32(s + 176), 0u);
  EXPECT_EQ(peek16(s + 212), 7u);
  EXPECT_TRUE(calls().empty());
}

// Kind 11 reads the switches and becomes 13 when bit 0x40 is clear (0xBF); kind 12 does not read
// them. Kinds 0 and 462 fall outside 1 to 461 and get no list. A divisor of 0 or -3 becomes 1,
// which keeps the later division valid. Mode requests 3 and 5 draw a random byte, while 0x10001
// counts as 1 because only its low half is kept.
TEST_F(PartRecordTest, InitialisationFromTheDefinition) {
  struct init_case {
    s32 kind;
    u32 dip;
    s32 divisor;
    s32 mode;
    u32 random;
    u32 list;
    u32 divisor_after;
    u16 mode_after;
    int dip_reads, draws_random;
  };
  const init_case cases[] = {
      {11, 0x00FF, 5, 0, 0, 0xDA000000u + 11, 5, 0, 1, 0},
      {11, 0x00BF, 0, 1, 0, 0xDA000000u + 13, 1, 1, 1, 0},
      {12, 0x00BF, -3, 0x10001, 0, 0xDA000000u + 12, 1, 1, 0, 0},
      // Request 5 draws: only bit 2 of the byte counts, so a byte with
      // every other bit set gives mode 2 and one with bit 2 alone mode 1.
      {0, 0x00BF, 2, 5, 0xFB, 0, 2, 2, 0, 1},
      {462, 0x00BF, 2, 5, 4, 0, 2, 1, 0, 1},
      {0, 0x00BF, 2, 3, 0x1FB, 0, 2, 2, 0, 1},
      {461, 0x00BF, 2, 2, 4, 0xDA000000u + 461, 2, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(o + OBJ_FRAME_STATE, 1);
    script_read(kDipSwitches, {c.dip});
    stub_seq(kRandomByte, {c.random});
    definition({1, 2, 3, 0x10010, 0x20, -0x30, 4, 5, 6, 7, 8, 9, c.kind, 0x8001, -2, c.divisor, c.mode});
    poke16(s + 212, 9);
    ASSERT_TRUE(go()) << c.kind;
    EXPECT_EQ(get(s + 140), (vec{1, 2, 3}));
    // Angles keep their low 16 bits: 0x10010 becomes 0x10 and -0x30 becomes 0xFFD0.
    EXPECT_EQ(get_angles(s + 110), (angles{0x10, 0x20, 0xFFD0}));
    EXPECT_EQ(get(s + 152), (vec{4, 5, 6}));
    EXPECT_EQ(get(s + 164), (vec{7, 8, 9}));
    EXPECT_EQ(peek32(s + 176), c.list) << c.kind;
    // The definition's 0x8001 arrives doubled and cut to 16 bits: 0x10002 becomes 0x0002.
    EXPECT_EQ(peek16(s + 208), 0x0002u);
    EXPECT_EQ(s32(peek32(s + 180)), -2);
    EXPECT_EQ(peek32(s + 184), c.divisor_after) << c.kind;
    EXPECT_EQ(peek16(s + 210), c.mode_after) << c.kind;
    EXPECT_EQ(reads_of(kDipSwitches), c.dip_reads) << c.kind;
    EXPECT_EQ(count(kRandomByte), c.draws_random) << c.kind;
    TearDown();
  }
}

// At t = 3, x is 100 + 30 - 22 = 108, where -45 / 2 drops to -22 and not -23. The turn sends local
// x to world z and local z to negative world x, so {108, 9, -97} lands at 1000 + 97, 2000 + 9,
// 3000 + 108.
TEST_F(PartRecordTest, PathAndWorldPoseInTheOwnersFrame) {
  const matrix turn = {0, 0, 16384, 0, 16384, 0, -16384, 0, 0};
  write(o + OBJ_WORLD_MATRIX, turn);
  put(o + OBJ_WORLD_POS, {1000, 2000, 3000});
  poke16(o + OBJ_TRACK_FRAME, 3);
  put(s + 140, {100, 0, -100});
  put(s + 152, {10, 0, 1});
  put(s + 164, {-5, 2, 0});
  poke16(s + 100, 300);
  ASSERT_TRUE(go());
  // offset + t v + (t t a) / 2, rounded toward zero.
  EXPECT_EQ(get(s + 116), (vec{108, 9, -97}));
  EXPECT_EQ(read(s + 188), turn);
  EXPECT_EQ(get(s + 128), (vec{1097, 2009, 3108}));
  const auto& d = calls_of(kModelPacket);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].a[0], 300u);
  EXPECT_EQ(d[0].a[1], s + 128);
  EXPECT_EQ(d[0].a[2], s + 188);
}

// Angles that turn all three axes on an owner's matrix with no 0, no 1 and
// no symmetric pair, a position scale that is no power of two, and a path
// whose three axes each show their offset, speed and halved acceleration
// (t = 7: offset + 7 v + (49 a) / 2 toward zero).
TEST_F(PartRecordTest, PathAndWorldPoseTurnedOnEveryAxis) {
  const float scale = 7.0f / 65536.0f;
  pokef(0x802C0AE8u, scale);
  const fixture::q14_matrix& om = fixture::kFrameA;
  write(o + OBJ_WORLD_MATRIX, om);
  put(o + OBJ_WORLD_POS, fixture::kFramePos);
  poke16(o + OBJ_TRACK_FRAME, 7);
  put(s + 140, {100, -200, 300});
  put(s + 152, {11, -13, 17});
  put(s + 164, {-5, 7, -3});
  for (u32 i = 0; i < 3; ++i) poke16(s + 110 + 2 * i, u16(fixture::kAngles[i]));
  poke16(s + 100, 300);
  ASSERT_TRUE(go());
  // x: 100 + 77 - 122 (-245 / 2); y: -200 - 91 + 171 (343 / 2); z: 300 + 119 - 73 (-147 / 2).
  const vec offset = {55, -120, 346};
  EXPECT_EQ(get(s + 116), offset);
  EXPECT_EQ(
      read(s + 188),
      fixture::q14_product(fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]), om));
  // The offset goes through the owner's matrix alone. The part's own angles turn its matrix but
  // must not move its position.
  EXPECT_EQ(get(s + 128), fixture::part_position(offset, om, fixture::kFramePos, scale));
}

TEST_F(PartRecordTest, LocalAnglesTurnThePart) {
  poke16(s + 112, 0x4000);  // a quarter turn about y
  ASSERT_TRUE(go());
  EXPECT_EQ(read(s + 188), (matrix{0, 0, -16384, 0, 16384, 0, 16384, 0, 0}));
}

// With divisor 2, counters 0 to 7 show model 500, 8 to 15 show 501, and 16 reaches the end time 8.
// What happens there depends on the repeat value: 1 drops the list, 0 holds the last frame by
// setting the counter to 2 * 4 and stepping it to 9, and 2 or -1 restarts with nothing drawn that
// frame. A restart lowers 2 to 1 but leaves -1 alone.
TEST_F(PartRecordTest, FrameListPlaysRepeatsHoldsOrDrops) {
  struct list_case {
    s32 repeat;
    s16 counter;
    s32 model;  // -1: none
    u16 counter_after;
    u32 list_after;
    s32 repeat_after;
  };
  const list_case cases[] = {
      {1, 0, 500, 1, kList, 1}, {1, 7, 500, 8, kList, 1},  {1, 8, 501, 9, kList, 1},   {1, 15, 501, 16, kList, 1},
      {1, 16, -1, 16, 0, 0},    {0, 16, 501, 9, kList, 0}, {-1, 16, -1, 1, kList, -1}, {2, 16, -1, 1, kList, 1},
  };
  // The products and divides of a run without a frame list: the pose's.
  SetUp();
  poke32(s + 176, 0);
  u32 mults = kq_n_mults, divides = kq_n_divides;
  ASSERT_TRUE(go());
  const u32 pose_mults = kq_n_mults - mults, pose_divides = kq_n_divides - divides;
  TearDown();
  for (const auto& c : cases) {
    SetUp();
    list({{0, 500}, {4, 501}, {8, -1}});
    poke32(s + 184, 2);
    poke32(s + 180, u32(c.repeat));
    poke16(s + 212, u16(c.counter));
    mults = kq_n_mults, divides = kq_n_divides;
    ASSERT_TRUE(go()) << c.repeat << " " << c.counter;
    // The list's q = c / d is a divide; holding the last frame takes the
    // counter d x time(e), a multiply.
    const bool held = c.repeat == 0 && c.counter == 16;
    EXPECT_EQ(kq_n_divides - divides, pose_divides + 1) << c.repeat << " " << c.counter;
    EXPECT_EQ(kq_n_mults - mults, pose_mults + (held ? 1u : 0u)) << c.repeat << " " << c.counter;
    EXPECT_EQ(drawn_frame(), c.model) << c.repeat << " " << c.counter;
    EXPECT_EQ(peek16(s + 212), c.counter_after) << c.repeat << " " << c.counter;
    EXPECT_EQ(peek32(s + 176), c.list_after) << c.repeat << " " << c.counter;
    EXPECT_EQ(s32(peek32(s + 180)), c.repeat_after) << c.repeat << " " << c.counter;
    EXPECT_EQ(count(kModelPacket), 0);
    TearDown();
  }
}

// The first entry starts at time 3, so at counter 0 there is nothing to draw, yet the counter must
// advance for the list ever to begin.
TEST_F(PartRecordTest, ListNotBegunCountsUnlessPaused) {
  for (s16 pause : {s16(0), s16(1)}) {
    SetUp();
    list({{3, 500}, {6, -1}});
    poke16(prog::kPause, u16(pause));
    ASSERT_TRUE(go());
    EXPECT_EQ(drawn_frame(), -1);
    EXPECT_EQ(peek16(s + 212), pause ? 0u : 1u);
    TearDown();
  }
}

// The end time is 0, so restarting at 0 is already the end again. The run has to finish there
// without a draw, and the counter stays at 0 instead of stepping to 1 as after a normal restart.
TEST_F(PartRecordTest, EndlessListWithoutEndTimeEndsTheRun) {
  list({{0, 500}, {0, -1}});
  poke32(s + 180, u32(-1));
  poke16(s + 212, 5);
  ASSERT_TRUE(go());
  EXPECT_EQ(drawn_frame(), -1);
  EXPECT_EQ(peek16(s + 212), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PartRecordTest, DrawModesPassTheirMatrix) {
  const matrix view = {1, -2, 3, -4, 5, -6, 7, -8, 9};
  write(kViewMatrix, view);
  for (s16 mode : {s16(0), s16(1), s16(2), s16(3)}) {
    SetUp();
    write(kViewMatrix, view);
    list({{0, 77}, {4, -1}});
    poke16(s + 210, u16(mode));
    poke16(s + 208, 0xFFFE);
    ASSERT_TRUE(go());
    const auto& d = calls_of(kModelPacketParam);
    if (mode == 3) {
      // Mode 3 draws nothing, but the list still plays on: the counter moves from 0 to 1.
      EXPECT_TRUE(d.empty());
      EXPECT_EQ(peek16(s + 212), 1u);
      TearDown();
      continue;
    }
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[0], 77u);
    EXPECT_EQ(d[0].a[1], s + 128);
    // The halfword 0xFFFE at 208 is passed sign-extended.
    EXPECT_EQ(d[0].a[3], 0xFFFFFFFEu);
    // Mode 2 builds its matrix on the stack, 16 bytes into the routine's 104-byte frame.
    const u32 want = mode == 0 ? s + 188 : mode == 1 ? kViewMatrix : kStackTop - 104 + 16;
    EXPECT_EQ(d[0].a[2], want);
    if (mode == 2) {
      // The first and third columns of the view matrix are negated, a half turn about y: row {1,
      // -2, 3} becomes {-1, -2, -3}.
      EXPECT_EQ(read(want), (matrix{-1, -2, -3, 4, 5, 6, -7, -8, -9}));
    }
    TearDown();
  }
}

// Without a frame list the number at 100 is drawn as a model only from 128 upwards; 127 draws
// nothing.
TEST_F(PartRecordTest, SingleModelFrom128) {
  for (s16 m : {s16(127), s16(128)}) {
    SetUp();
    poke16(s + 100, u16(m));
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kModelPacket), m >= 128 ? 1 : 0);
    TearDown();
  }
}

}  // namespace
