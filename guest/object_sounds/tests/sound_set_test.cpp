// The sound set selection and switch-on, and the object sound parameter:
// no stored position, rest, zero distance, zero approach, speed clamp and
// the unsigned conversion above the threshold.
#include "guest/object_sounds/tests/sounds_test.h"

using namespace object_sounds;

namespace {

class SoundSetTest : public SoundsTest {
 protected:
  void consts(float c0, float c1, float c2, float c3, float c4, float c5, float c6, float c7) {
    const float c[] = {c0, c1, c2, c3, c4, c5, c6, c7};
    for (u32 i = 0; i < 8; ++i) pokef(kParamConsts + 4 * i, c[i]);
  }
  u32 params() {
    g::r(g::A0, kRec);
    g::r(g::A1, kPos);
    EXPECT_TRUE(run(kParams));
    EXPECT_EQ(peek32(kRec + in_block(OBJ_SOUND_POS)), peek32(kPos));
    EXPECT_EQ(peek32(kRec + in_block(OBJ_SOUND_POS) + 4), peek32(kPos + 4));
    EXPECT_EQ(peek32(kRec + in_block(OBJ_SOUND_POS) + 8), peek32(kPos + 8));
    return peek32(kRec + in_block(OBJ_MOVED));
  }
};

}  // namespace

TEST_F(SoundSetTest, SelectionAndSwitchOn) {
  struct Case {
    u32 set;
    u8 setting;
    u32 pointer;
  } cases[] = {
      {3, 0, 0x8023F6D8u}, {1, 0, kSubstituteSet}, {1, 1, 0x8023F6C8u}, {0, 2, kSetTable}, {7, 0, kSubstituteSet}};
  for (const auto& c : cases) {
    poke8(kDemoSetting, c.setting);
    g::r(g::A0, c.set);
    ASSERT_TRUE(run(kSelectSet));
    EXPECT_EQ(peek32(kSoundSetNumber), c.set);
    EXPECT_EQ(peek32(kSoundSet), c.pointer) << c.set;
  }
  poke32(kOnceFlag, 1);
  poke16(kSoundEnable, 0);
  ASSERT_TRUE(run(kSoundOn));
  EXPECT_EQ(peek32(kOnceFlag), 0u);
  EXPECT_EQ(peek32(kSoundSetNumber), 3u);
  EXPECT_EQ(peek32(kSoundSet), 0x8023F6D8u);
  EXPECT_EQ(peek16(kSoundEnable), 1u);
}

TEST_F(SoundSetTest, ParameterFromMovementAndApproach) {
  const u32 player = player_record::kRecords + player_record::kRecordSize;
  poke32(player_record::kLocalIndex, 1);
  consts(1, 1, 1, 2, 4, 1, 3, 2147483648.0f);
  // No stored position: 0, and the player is not needed.
  position(kRec + in_block(OBJ_SOUND_POS), 0, 0, 0);
  position(kPos, 5, 6, 7);
  EXPECT_EQ(params(), 0u);
  // At rest, player away: 0x4000 x ((4 / 2 - 1) x 3 + 1).
  position(kRec + in_block(OBJ_SOUND_POS), 5, 6, 7);
  position(player, 100, 6, 7);
  EXPECT_EQ(params(), 0x10000u);
  // A stored position with only y, or only z, not 0 is one: the same at rest.
  position(kRec + in_block(OBJ_SOUND_POS), 0, 6, 0);
  position(kPos, 0, 6, 0);
  position(player, 100, 6, 0);
  EXPECT_EQ(params(), 0x10000u);
  position(kRec + in_block(OBJ_SOUND_POS), 0, 0, 7);
  position(kPos, 0, 0, 7);
  position(player, 100, 0, 7);
  EXPECT_EQ(params(), 0x10000u);
  position(player, 100, 6, 7);
  // Stored position on the player (modulo 2^24): speed term + 0x4000.
  position(kRec + in_block(OBJ_SOUND_POS), 100 + 0x01000000, 6, 7);
  position(kPos, 103, 10, 7);
  EXPECT_EQ(params(), 0x4005u);
  // The same with a clamped speed term.
  position(kRec + in_block(OBJ_SOUND_POS), 100, 6, 7);
  position(kPos, 100 + 0x5000, 6, 7);
  EXPECT_EQ(params(), 0x8000u);
  // A speed term of 0x4001 is clamped too; 0x3FFF is kept.
  position(kRec + in_block(OBJ_SOUND_POS), 100, 6, 7);
  position(kPos, 100 + 0x4001, 6, 7);
  EXPECT_EQ(params(), 0x8000u);
  position(kRec + in_block(OBJ_SOUND_POS), 100, 6, 7);
  position(kPos, 100 + 0x3FFF, 6, 7);
  EXPECT_EQ(params(), 0x7FFFu);
  // Approach equal to C3: 0x4000, the speed dropped.
  position(kRec + in_block(OBJ_SOUND_POS), 10, 0, 0);
  position(player, 20, 0, 0);
  position(kPos, 12, 0, 0);
  EXPECT_EQ(params(), 0x4000u);
  // At or above C7: the excess with bit 31.
  consts(1, 1, 1, 2, 4, 1, 3, 1000);
  position(kRec + in_block(OBJ_SOUND_POS), 5, 6, 7);
  position(kPos, 5, 6, 7);
  position(player, 100, 6, 7);
  EXPECT_EQ(params(), 0x80000000u | (65536 - 1000));
  EXPECT_EQ(g::r(g::A2), kRec);
  EXPECT_TRUE(calls().empty());
}

// Every constant its own value (none 1), the movement and the direction to
// the player on all three axes: movement m = d x C0 = (22.5, -30, 90), its
// length 97.5, k = trunc(97.5 x C1) = 146; the direction q = (400, 300,
// -1200) x C2 = (250, 187.5, -750), its length 812.5; the approach v = m.q /
// 812.5 = -67500 / 812.5; f = ((C4 / (C3 - v)) - C5) x C6 + C5; the value
// trunc((146 + 0x4000) x f), below C7. Single precision in that order.
TEST_F(SoundSetTest, ParameterTakesEveryAxisAndConstant) {
  const u32 player = player_record::kRecords + player_record::kRecordSize;
  poke32(player_record::kLocalIndex, 1);
  const float c[8] = {0.75f, 1.5f, 0.625f, 2.5f, 3.25f, 0.375f, 1.25f, 1e9f};
  consts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  position(kRec + in_block(OBJ_SOUND_POS), 1000, -2000, 3000);
  position(kPos, 1030, -2040, 3120);
  position(player, 1400, -1700, 1800);
  volatile float dot = 22.5f * 250.0f;
  dot = dot + -30.0f * 187.5f;
  dot = dot + 90.0f * -750.0f;
  volatile float v = dot / 812.5f;
  volatile float r = c[3] - v;
  volatile float f = c[4] / r;
  f = f - c[5];
  f = f * c[6];
  f = f + c[5];
  volatile float gv = float(146 + 0x4000) * f;
  EXPECT_EQ(params(), u32(s32(gv)));
  EXPECT_NE(u32(s32(gv)), 0u);
}

// The selection takes the words of its steps on each path: the set number,
// the pointer and the test of set 3 (9), the setting byte's test (3), the
// substitute block (2), the return (2). The parameter with no stored
// position runs a2 := a0 (1), its first step whole (11) and the store of the
// new position (7).
TEST_F(SoundSetTest, APathTakesTheWordsOfItsSteps) {
  struct Select {
    u32 set;
    u8 setting;
    int words;
  } selects[] = {{3, 0, 9 + 2}, {1, 1, 9 + 3 + 2}, {1, 0, 16}};
  for (const auto& c : selects) {
    SCOPED_TRACE(c.set);
    poke8(kDemoSetting, c.setting);
    g::r(g::A0, c.set);
    EXPECT_EQ(spent(kSelectSet), cost(c.words));
  }
  position(kRec + in_block(OBJ_SOUND_POS), 0, 0, 0);
  position(kPos, 1, 2, 3);
  g::r(g::A0, kRec);
  g::r(g::A1, kPos);
  EXPECT_EQ(spent(kParams), cost(1 + 11 + 7));
}
