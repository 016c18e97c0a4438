// The spawn-point effects: the effect at the next world point with its
// turned matrix, the calls in order, the counter of both members, the sound
// switch and the empty pool.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

// The tests run two spawn routines on the same parent; they differ in the sound code they pass and
// in how many offset entries they step through before starting again, six or five. Each case sets
// the parent's counter and the random byte, runs one routine, then checks the calls, the counter
// and the whole effect record.
constexpr u32 kTable = 0x80140000u;
constexpr s32 kE = 50;
constexpr u32 kSix = 0x80075BCCu, kFive = 0x8007648Cu;

class SpawnPointEffectsTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    // Six entries, so that entry 5, which only the six-point routine reaches, holds a point of its
    // own.
    lay_parent(kTable, 6);
    free_ix = {kE};
  }
};

TEST_F(SpawnPointEffectsTest, EffectAtTheNextPointTurnedByTheRandomAngle) {
  struct c {
    u32 routine;
    s32 before;
    s32 entry;
    u32 sound;
    u32 r;
  };
  // A counter out of range starts again at entry 0: 6 for kSix, 5 already for kFive, and -3. The
  // stored value is the entry used plus 1, so 5 under kSix leaves 6, which wraps on the next call.
  const c cases[] = {
      {kSix, 1, 1, 0x2D, 0},     {kSix, 5, 5, 0x2D, 255},    {kSix, -3, 0, 0x2D, 128},
      {kSix, 6, 0, 0x2D, 7},     {kFive, 5, 0, 0x30, 64},    {kFive, 4, 4, 0x30, 200},
      {kSix, 2, 2, 0x2D, 0x1C8}, {kFive, 3, 3, 0x30, 0x140},  // bit 8 over 200 and 64
  };
  for (const c& t : cases) {
    // A run uses up the one free index and moves the counter, so each case lays everything out
    // again.
    SetUp();
    poke32(parent() + PART_POINT_ENTRY, u32(t.before));
    randoms = {t.r};
    fresh({kE});
    g::r(g::A0, parent());
    g::r(g::S1, 0x1111);
    ASSERT_TRUE(run(t.routine));
    const u32 e = rec(kE);
    EXPECT_EQ(s32(peek32(parent() + PART_POINT_ENTRY)), t.entry + 1);
    EXPECT_EQ(peek32(e), kAttach2);
    EXPECT_EQ(peek16(e + 8), 0x4000);
    EXPECT_EQ(peek16(e + 10), 5);
    EXPECT_EQ(peek16(e + 12), kE);
    EXPECT_EQ(peek16(e + SEQ_PARENT), kParentIx);
    EXPECT_EQ(peek16(e + SEQ_FRAME), 1);
    EXPECT_EQ(peek32(e + SEQ_TABLE), 0x8014E6CCu);
    EXPECT_EQ(get3(e + SEQ_POS), world(t.entry)) << std::hex << t.routine << " " << t.before;
    // For 200 the angle is (200 - 128) x 64 = 4608, about 25 degrees; 0x1C8 must give the same.
    EXPECT_EQ(get_m(e + SEQ_MATRIX), turned(kParentM, t.r)) << t.r;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kPointTransform, kSoundCodePick, kSoundRequest, kAlloc, kRandomByte}));
    EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], t.sound);
    const auto snd = calls_of(kSoundRequest)[0];
    // The pick stub answers 0x12345; only its low 16 bits reach the request.
    EXPECT_EQ(snd.a[0], 0x2345u);
    EXPECT_EQ(snd.a[1], kStackTop - 72 + 16);
    EXPECT_EQ(snd.a[3], 0x10000u);
    EXPECT_EQ(g::r(g::S1), 0x1111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    // The effect whole over its leftovers.
    effect_fields(kE, kParentIx, 0x8014E6CCu, world(t.entry), turned(kParentM, t.r));
    SCOPED_TRACE(t.before);
    check_images();
    TearDown();
  }
}

TEST_F(SpawnPointEffectsTest, NegatedRowWrapsInSixteenBits) {
  mat3 m = kParentM;
  m[3] = -32768;
  put_m(parent() + PART_MATRIX, m);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSix));
  // Element 6 is minus element 3 whatever the angle, and 32768 does not fit an s16.
  EXPECT_EQ(peek16(rec(kE) + SEQ_MATRIX + 12), 0x8000u);
}

TEST_F(SpawnPointEffectsTest, SoundOffAndEmptyPool) {
  poke16(0x802C3600u + 4, 0);
  free_ix = {};
  fresh({kE});
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kFive));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPointTransform, kAlloc}));
  // The counter moves on although no effect was made.
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  check_images();  // the record not handed out keeps every leftover
}

}  // namespace
