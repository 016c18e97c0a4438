// The drawn effect pairs: the init routine's sound by class (with the second
// draw's thresholds), the record with its table, position and heading, the
// routine word's call with each pair's tilt, the empty pool; the update
// routine's view shake by class, player, flags and distance.
#include <gtest/gtest.h>

#include "guest/effect_kinds/effect_kinds.h"
#include "guest/testing/stale_records.h"
#include "guest/shots/tests/shots_test.h"

using namespace shots_test;
using effect_kinds::kFiveStepShake;

namespace {

// The allocator answers from `free_ix`, so this is the pool index of the record that the init
// tests inspect.
constexpr s32 kE = 140;
constexpr u32 kSrc = 0x80140500u;
constexpr u32 kRotA = 0x80141000u, kRotB = 0x80141100u, kRotC = 0x80141200u;

// What sets one pair apart: `word` is the guest address holding the rotation routine's address,
// `a0` and `a2` are the tilts that routine must receive, `limit` is the address of the float the
// update compares the squared distance with, and `second` tells whether the init may draw a second
// random byte.
struct pair_t {
  u32 init, update, table, word, a0, a2, limit;
  bool second;
};
// Rows two and three share a routine word and differ by the sign of `a2` (0xFFFFC000 is -0x4000);
// rows four and five do the same with `a0`. The last row has its own table and never draws twice.
constexpr pair_t kPairs[6] = {
    {0x80079E94u, 0x8007A05Cu, 0x8014CC80u, 0x8011B520u, 0, 0, 0x802C0E48u, true},
    {0x8007A178u, 0x8007A340u, 0x8014CC80u, 0x8011B510u, 0, 0xFFFFC000u, 0x802C0E4Cu, true},
    {0x8007A45Cu, 0x8007A624u, 0x8014CC80u, 0x8011B510u, 0, 0x4000u, 0x802C0E50u, true},
    {0x8007A740u, 0x8007A908u, 0x8014CC80u, 0x8011B518u, 0x4000u, 0, 0x802C0E54u, true},
    {0x8007AA24u, 0x8007ABECu, 0x8014CC80u, 0x8011B518u, 0xFFFFC000u, 0, 0x802C0E58u, true},
    {0x8007AD08u, 0x8007AE80u, 0x8014CCACu, 0x8011B520u, 0, 0, 0x802C0E5Cu, false},
};

class DrawnEffectsTest : public ShotsTest {
 protected:
  // The loops call this again for each case, so whatever a case pokes has to be given its default
  // here.
  void SetUp() override {
    ShotsTest::SetUp();
    free_ix = {kE};
    poke32(0x8011B510u, kRotA);
    poke32(0x8011B518u, kRotB);
    poke32(0x8011B520u, kRotC);
    // The nine distinct values make a misplaced or missing matrix element show up in the record.
    for (u32 r : {kRotA, kRotB, kRotC}) stub(r, [this](u32) { put_m(g::r(g::A3), {1, 2, 3, 4, 5, 6, 7, 8, 9}); });
    stub(kRegisterCallback);
    put3(kSrc + effect_kinds::ARRIVAL_POS, {1000, -2000, 3000});
    poke32(kSrc + effect_kinds::ARRIVAL_KIND, 0);
    poke32(kSrc + effect_kinds::ARRIVAL_PLAYER, 0);
    for (u32 k = 0; k < 6; ++k) pokef(0x802C0E48u + 4 * k, 100.0f);
    put3(kRecords, {999, -1996, 3008});
    poke32(kRecords + PR_STATE, 1);
    poke32(kRecords + PR_FLAGS, 0);
  }
};

TEST_F(DrawnEffectsTest, InitSoundsByClassAndSpawnsTheRecord) {
  struct c {
    s32 cls;
    u32 r2;
    u32 sound;
  };  // sound 0: none
  // The second byte picks 0x3A up to 25, 0x39 from 26 to 229 and 0x3B from 230. Classes 7 and 8
  // have a fixed sound and -1 has none, so their byte stays undrawn.
  const c cases[] = {
      {0, 25, 0x3A}, {5, 26, 0x39}, {-2, 229, 0x39},  {10, 230, 0x3B}, {7, 0, 0x30},
      {8, 0, 0x30},  {-1, 0, 0},    {3, 0x119, 0x3A}, {4, 0x1E5, 0x39}};  // bit 8 set over 25 and 229: the low byte counts
  for (const pair_t& p : kPairs)
    for (const c& t : cases) {
      SetUp();
      // The first byte is the heading: 0x80 shifted left by 8 and sign-extended gives the
      // 0xFFFF8000 expected in a1 below.
      randoms = {0x80, t.r2};
      // The record with the last object's leftovers in every field but the links.
      fixture::stale_record(kE);
      // Taken after the stale fill, so that a field the init leaves alone is expected to keep its
      // leftover.
      fixture::record_image want(kE);
      poke32(kSrc + effect_kinds::ARRIVAL_KIND, u32(t.cls));
      g::r(g::A0, kSrc);
      ASSERT_TRUE(run(p.init));
      EXPECT_EQ(g::r(g::V0), 1u);
      const bool two = p.second && t.cls != -1 && t.cls != 7 && t.cls != 8;
      EXPECT_EQ(count(kRandomByte), two ? 2 : 1) << std::hex << p.init << std::dec << " " << t.cls;
      // The pair without a second draw replaces the chosen sound by 0x41, but keeps 0x30 and
      // silence: class 0 with byte 25 gives 0x3A in the first five pairs and 0x41 in the last.
      const u32 sound = t.sound == 0 ? 0 : (!p.second && t.sound != 0x30) ? 0x41 : t.sound;
      if (sound) {
        ASSERT_EQ(count(kSoundCodePick), 1);
        EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], sound) << std::hex << p.init << std::dec << " " << t.cls;
        const auto snd = calls_of(kSoundRequest)[0];
        EXPECT_EQ(snd.a[1], kSrc);
        EXPECT_EQ(snd.a[2], 0u);
        EXPECT_EQ(snd.a[3], 0u);
      } else {
        EXPECT_EQ(count(kSoundRequest), 0);
      }
      const u32 e = rec(kE);
      // Every field the set-up stores, zeros included, and the rotation
      // stub's matrix; the rest keeps its leftover.
      want.w32(0, kSequenceDraw).w16(8, 0x4000).w16(10, 5).w16(12, kE);
      for (u32 k = 0; k < 4; ++k) want.w16(14 + 2 * k, 0);
      want.w16(SEQ_FRAME, 0).w32(SEQ_TABLE, p.table);
      want.w32(SEQ_POS, 1000).w32(SEQ_POS + 4, u32(-2000)).w32(SEQ_POS + 8, 3000);
      for (u32 k = 0; k < 9; ++k) want.w16(SEQ_MATRIX + 2 * k, k + 1);
      SCOPED_TRACE(p.init);
      want.check();
      // The routine is looked up through the word in guest memory, as the init must do.
      ASSERT_EQ(count(peek32(p.word)), 1) << std::hex << p.init;
      const auto rot = calls_of(peek32(p.word))[0];
      EXPECT_EQ(rot.a[0], p.a0);
      EXPECT_EQ(rot.a[1], 0xFFFF8000u);
      EXPECT_EQ(rot.a[2], p.a2);
      // The matrix is built in place in the record, not copied from the stack.
      EXPECT_EQ(rot.a[3], e + SEQ_MATRIX);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
}

// Class 9 returns 0 after the heading byte is drawn, with no sound and no allocation. With an
// empty pool the result is also 0, but the sound has already been requested, since the allocation
// comes after it.
TEST_F(DrawnEffectsTest, ClassNineAndEmptyPool) {
  poke32(kSrc + effect_kinds::ARRIVAL_KIND, 9);
  g::r(g::A0, kSrc);
  ASSERT_TRUE(run(0x80079E94u));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte}));

  SetUp();
  free_ix = {};
  randoms = {0x7F};
  g::r(g::A0, kSrc);
  ASSERT_TRUE(run(0x8007AD08u));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRandomByte, kSoundCodePick, kSoundRequest, kAlloc}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DrawnEffectsTest, RoutineWordNamingNoRoutineTraps) {
  // Four bytes past a stubbed routine, where no stub is registered.
  poke32(0x8011B520u, 0x80141004u);
  g::r(g::A0, kSrc);
  // The trap ends the process, so the run has to happen inside the death test. The brackets are
  // escaped because the text is matched as a regular expression.
  EXPECT_EXIT(run(0x80079E94u), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}

TEST_F(DrawnEffectsTest, HeadingFromTheFirstByte) {
  // Both sides of the sign change: 0x7F gives 0x7F00, 0x80 gives 0xFFFF8000.
  for (u32 r : {0x00u, 0x7Fu, 0x80u, 0xFFu}) {
    SetUp();
    randoms = {r};
    g::r(g::A0, kSrc);
    ASSERT_TRUE(run(0x8007AD08u));
    EXPECT_EQ(calls_of(kRotC)[0].a[1], u32(s32(s16(u16(r << 8))))) << r;
    TearDown();
  }
}

TEST_F(DrawnEffectsTest, UpdateShakesTheViewOfTheNearPlayer) {
  // Player 0 is (1, -4, -8) away, 9 (81); player 1 (2, -6, 9), 11 (121):
  // every axis and each square distinct, so that a dropped or repeated term
  // shows. Limit 100.
  struct c {
    s32 cls;
    u32 player;
    u32 local;
    u32 flags;
    u32 state;
    float limit;
    bool shake;
  };
  // A shake needs class 6, the arrival's player equal to the local one, a nonzero `flags`, bit
  // 0x40 clear in `state`, and a squared distance strictly below the limit: 81 against 81 does not
  // shake.
  const c cases[] = {
      {6, 0, 0, 1, 0, 100.0f, true},     {6, 0, 0, 1, 0, 81.0f, false},  {6, 1, 0, 1, 0, 100.0f, false},
      {6, 1, 1, 1, 0, 100.0f, false},    {6, 1, 1, 1, 0, 145.0f, true},  {6, 0, 0, 0, 0, 100.0f, false},
      {6, 0, 0, 1, 0x40, 100.0f, false}, {5, 0, 0, 1, 0, 100.0f, false}, {7, 0, 0, 1, 0, 100.0f, false},
  };
  for (const pair_t& p : kPairs)
    for (const c& t : cases) {
      SetUp();
      // With the init stubbed, the 0x77 expected in v0 shows that the update hands back the init's
      // result.
      stub_ret(p.init, 0x77);
      put3(kRecord1, {998, -1994, 2991});
      poke32(kRecord1 + PR_STATE, 1);
      poke32(kSrc + effect_kinds::ARRIVAL_KIND, u32(t.cls));
      poke32(kSrc + effect_kinds::ARRIVAL_PLAYER, t.player);
      poke32(kLocalIndex, t.local);
      // `flags` goes to PR_STATE and `state` to PR_FLAGS. Both are written after the defaults and
      // only to the local player's record.
      poke32(player_record::record(t.local) + PR_STATE, t.flags);
      poke32(player_record::record(t.local) + PR_FLAGS, t.state);
      // The other five limits stay at 100, so an update reading a neighbour's would shake in the
      // row with limit 81 and fail.
      pokef(p.limit, t.limit);
      g::r(g::A0, kSrc);
      ASSERT_TRUE(run(p.update));
      EXPECT_EQ(g::r(g::V0), 0x77u);
      // The order counts: the shake is registered before the init runs, and the init runs whether
      // or not there is a shake.
      const std::vector<u32> want = t.shake ? std::vector<u32>{kRegisterCallback, p.init} : std::vector<u32>{p.init};
      EXPECT_EQ(called_addrs(), want) << std::hex << p.update << std::dec << " " << t.cls << " " << t.limit;
      if (t.shake) {
        EXPECT_EQ(calls()[0].a[0], kFiveStepShake);
        EXPECT_EQ(calls()[0].a[1], 6u);
      }
      EXPECT_EQ(calls_of(p.init)[0].a[0], kSrc);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
}

}  // namespace
