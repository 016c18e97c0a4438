// The marker on the local player: which players the record's mask and the
// flags qualify, the frame counter (counted only by an unpaused step, reset
// when the local player does not qualify), the cue every 16 counts and the
// second sound at 5 modulo 50 with its code and its side test, the blink,
// and the two draws with the direction offset and turn.
#include <gtest/gtest.h>

#include <vector>

#include "guest/screen_point_models/screen_point_models.h"
#include "guest/testing/routine_test.h"

using namespace screen_point_models;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 11;
constexpr u32 kSet = 0x80200000u;  // the sound set's four switches

class PlayerMarkerTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + OBJ_MODEL, 336);
    poke32(kRec + SCREEN_POINT_X, 100);
    poke32(kRec + SCREEN_POINT_Y, u32(-100));
    poke16(kRec + SCREEN_POINT_DIRECTION, 4);
    poke16(kRec + OBJ_DRAW_FLAGS, 0x000C);
    poke16(kRec + REC_FLAGS, 0x0001);
    poke32(player_record::kFlags0, 0x03008040u);
    poke32(player_record::kFlags1, 0x83008040u);
    poke32(player_record::kLocalIndex, 0);
    poke32(prog::kSoundSet, kSet);
    for (u32 i = 0; i < 4; ++i) poke16(kSet + 2 * i, 1);
    for (u32 n = 0; n < 8; ++n) {
      poke32(kDirectionOffsets + 8 * n, 1000 + n);
      poke32(kDirectionOffsets + 8 * n + 4, u32(-2000 - s32(n)));
    }
    poke32(kDirectionOffsets + 32, 10);
    poke32(kDirectionOffsets + 36, u32(-20));
    draws.clear();
    stub(prog::kObjectUpdate);
    stub(kViewSoundD2);
    stub(kSoundRequest);
    stub(kModelDrawPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      draws.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(sp + 24), g::rd32(sp + 28)});
    });
  }
  void go() {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kPlayerMarker));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  u16 counter() { return peek16(kRec + SCREEN_POINT_BLINK); }
  std::vector<std::array<u32, 6>> draws;
};

TEST_F(PlayerMarkerTest, QualificationByMaskAndFlags) {
  struct qualify_case {
    u16 mask;
    u32 f0, f1, local;
    bool qualifies;
  };
  const qualify_case cases[] = {
      {0x0000, 0x03008040u, 0x83008040u, 0, false},  // no mask bit: q = 0
      {0x0004, 0x01008040u, 0, 0, true},             // q = 1
      {0x0004, 0x01000040u, 0, 0, false},            // mask bit without 0x8000
      {0x0004, 0x02008040u, 0, 0, false},            // the other player's mask bit
      {0x0008, 0x00000040u, 0x02008040u, 0, false},  // q = 2 with L = 0
      {0x0008, 0x00000040u, 0x02008040u, 1, true},
      {0x0008, 0x00000040u, 0x02000040u, 1, false},
      {0x000C, 0x03008040u, 0x03008040u, 0, true},  // q = 3 passes for either L
      {0x000C, 0x03008040u, 0x03008040u, 1, true},
      {0x0004, 0x01008040u, 0, 1, false},  // q = 1 with L = 1
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + OBJ_DRAW_FLAGS, c.mask);
    poke32(player_record::kFlags0, c.f0);
    poke32(player_record::kFlags1, c.f1);
    poke32(player_record::kLocalIndex, c.local);
    poke16(kRec + SCREEN_POINT_BLINK, 6);
    go();
    EXPECT_EQ(counter(), c.qualifies ? 7u : 0u) << c.mask << " " << std::hex << c.f0 << " " << c.f1;
    EXPECT_EQ(draws.size(), c.qualifies ? 2u : 0u);
    EXPECT_EQ(count(kViewSoundD2) + count(kSoundRequest), 0);
    TearDown();
  }
}

TEST_F(PlayerMarkerTest, CounterCueSecondSoundAndBlink) {
  struct count_case {
    s16 pause;
    u16 before, after;
    bool cue, second, shown;
  };
  const count_case cases[] = {
      {0, 15, 16, true, false, true},
      {0, 4, 5, false, true, true},
      {0, 7, 8, false, false, false},  // 8-15 hidden
      {0, 22, 23, false, false, true},
      {0, 23, 24, false, false, false},
      {0, 54, 55, false, true, true},
      {0, 0xFFFF, 0, true, false, true},  // wraps
      {1, 16, 16, true, false, true},     // paused: the same count every frame
      {1, 5, 5, false, true, true},
      {1, 0x8005, 0x8005, false, false, true},  // negative: remainder -13
      {1, 0x8025, 0x8025, false, false, true},  // 32805 is 5 modulo 50, unsigned only
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + SCREEN_POINT_BLINK, c.before);
    go();
    EXPECT_EQ(count(prog::kObjectUpdate), c.pause ? 0 : 1);
    EXPECT_EQ(counter(), c.after);
    EXPECT_EQ(count(kViewSoundD2), c.cue ? 1 : 0) << c.before;
    EXPECT_EQ(count(kSoundRequest), c.second ? 1 : 0) << c.before;
    EXPECT_EQ(draws.size(), c.shown ? 2u : 0u) << c.before;
    TearDown();
  }
}

TEST_F(PlayerMarkerTest, SecondSoundCodeAndSide) {
  struct sound_case {
    u32 local, f0, f1;
    s16 set_switch;
    bool requested;
    u32 code;
  };
  const sound_case cases[] = {
      {0, 0x03008040u, 0x83008040u, 1, true, 0x0F}, {0, 0x03008042u, 0x83008040u, 1, true, 0x10},
      {0, 0x83008040u, 0x83008040u, 1, false, 0},  // side bit set with L = 0
      {1, 0x03008042u, 0x83008040u, 1, true, 0x0F}, {1, 0x03008040u, 0x83008042u, 1, true, 0x10},
      {1, 0x03008040u, 0x03008042u, 1, false, 0},  // side bit clear with L = 1
      {0, 0x03008040u, 0x83008040u, 0, false, 0},  // the set's switch is off
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, 1);
    poke16(kRec + SCREEN_POINT_BLINK, 5);
    poke32(player_record::kLocalIndex, c.local);
    poke32(player_record::kFlags0, c.f0);
    poke32(player_record::kFlags1, c.f1);
    poke16(kSet + 2, u16(c.set_switch));
    poke16(kSet, 0);
    poke16(kSet + 4, 0);
    go();
    ASSERT_EQ(count(kSoundRequest), c.requested ? 1 : 0) << c.local << " " << std::hex << c.f0;
    if (c.requested) {
      const auto r = calls_of(kSoundRequest)[0];
      EXPECT_EQ(r.a[0], c.code);
      EXPECT_EQ(r.a[1], kStackTop - 56 + 32);  // three words of the routine's own frame
      EXPECT_EQ(r.a[2], 0u);
      EXPECT_EQ(r.a[3], 0u);
    }
    TearDown();
  }
}

TEST_F(PlayerMarkerTest, TwoDrawsWithTheDirectionOffsetAndTurn) {
  for (u16 direction : {u16(4), u16(0xFFFC)}) {
    SetUp();
    poke16(kRec + SCREEN_POINT_DIRECTION, direction);
    go();
    // At 65,536: 100 -> 8478; 110 -> 9325; -120 -> -10173.
    const std::vector<std::array<u32, 6>> expected = {
        {336, 8478, u32(-8478), 0xFFFF0000u, 0, 0x4000},
        {0xBE5, 9325, u32(-10173), 0xFFFF0000u, 0xFFFF8000u, 0x2000},
    };
    EXPECT_EQ(draws, expected);
    TearDown();
  }
  // Hidden while the local player's 0x40 is clear; the cue still sounds.
  SetUp();
  poke32(player_record::kFlags0, 0x03008000u);
  poke16(kRec + SCREEN_POINT_BLINK, 15);
  go();
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(count(kViewSoundD2), 1);
  TearDown();
}

TEST_F(PlayerMarkerTest, NegativeModelAndEnd) {
  // A negative model stops after the step: counted, never reset, silent.
  poke16(kRec + OBJ_MODEL, 0xFFFF);
  poke16(kRec + OBJ_DRAW_FLAGS, 0);
  poke16(kRec + SCREEN_POINT_BLINK, 15);
  go();
  EXPECT_EQ(counter(), 16u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{prog::kObjectUpdate});
  TearDown();
  // An ended object: released, not counted.
  SetUp();
  poke32(kRec + OBJ_STATE_FLAGS, 0x08010000u);
  poke16(kRec + SCREEN_POINT_BLINK, 15);
  go();
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8001u);
  EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), 0x08000000u);
  EXPECT_EQ(counter(), 15u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{prog::kObjectUpdate});
}

}  // namespace
namespace {

// The second draw's step (0x80103E28-0x80103EB8) runs straight: 37 words
// with its call and two multiplies, of which one word lies past the call's
// delay slot, as one word of the first draw's step does. So from the first
// draw's call to the second's: that word, the second step's 34 words before
// its jal with their two multiplies, and the call's 4.
TEST_F(PlayerMarkerTest, SecondDrawRunsItsStepsWords) {
  for (u16 direction : {0, 5}) {
    SetUp();
    std::vector<s32> at;
    stub(kModelDrawPrefixed, [&at](u32) { at.push_back(kq_budget); });
    poke16(kRec + SCREEN_POINT_DIRECTION, direction);
    go();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0] - at[1], 1 + 34 + 2 * 3 + 4) << direction;
    TearDown();
  }
}

}  // namespace
