// The name-entry elements: the gun reader, the name field's edits and
// drawing, the prompt box's blink, the entry timer, the ranking panel and
// the waiting message.
#include <gtest/gtest.h>

#include "guest/name_entry/tests/name_entry_test.h"

using namespace name_entry;

// Runs one screen object's routine at a time on the shared record and compares the logged tile,
// fill and model calls with the expected ones, in order. The objects meet through shared words:
// the gun stores the trigger result and clears the hit cell, and the name field turns a hit into
// an edit. The name field or the timer moves state 1 to 2, and the timer and the prompt blank
// their areas when they finish.
class ScreenElementsTest : public NameEntryTest {
 protected:
  static logged_call t(s32 c, s32 r, u32 e, s32 w, s32 h) {
    return c5(rankings::kTileBlock, u32(c), u32(r), e, u32(w), u32(h));
  }
  static logged_call blank(s32 c, s32 r, s32 w, s32 h) {
    return c5(rankings::kFillTile, u32(c), u32(r), 32, u32(w), u32(h));
  }
};

// The result counts as a signed 16-bit value: 0x18000 is stored as 0x8000 and 0xFFFF is -1, and
// neither plays the sound, while 1 and 2 do. The aim step gets 1 in state 1 and 0 in states 0 and
// 2.
TEST_F(ScreenElementsTest, GunStoresTheTriggerResultAndClearsTheHitCell) {
  struct Case {
    s16 state;
    u32 result;
    u32 mode;
    bool sound;
  } cases[] = {{1, 1, 1, true}, {0, 2, 0, true}, {1, 0, 1, false}, {2, 0x18000u, 0, false}, {1, 0xFFFF, 1, false}};
  for (const auto& c : cases) {
    SetUp();
    logged(kAimStep, 0, [&](u32) { g::r(g::V0, c.result); });
    logged(kViewVoice);
    poke16(kState, u16(c.state));
    poke16(kHitCell, 12);
    ASSERT_TRUE(frame_of(kGun));
    EXPECT_EQ(log_of(kAimStep)[0].a[0], c.mode);
    EXPECT_EQ(peek16(kTrigger), u16(c.result));
    EXPECT_EQ(log_of(kViewVoice).size(), c.sound ? 1u : 0u) << c.result;
    EXPECT_EQ(peek16(kHitCell), 0xFFFFu);
    TearDown();
  }
}

// A letter code goes in at name[count], 30 marks an empty place, 31 takes back the last letter and
// 100 closes the entry. With count 2, a hit of 31 turns {7, 8, 30} into {7, 30, 30} and the count
// into 1. A letter at count 3, a delete at count 0 and a hit of -1 change nothing.
TEST_F(ScreenElementsTest, NameFieldEditsTheNameByTheHitCell) {
  struct Case {
    s16 state, count, hit;
    std::vector<u8> name;
    std::vector<u8> name_after;
    s16 count_after, state_after;
  } cases[] = {
      {1, 1, 5, {7, 30, 30}, {7, 5, 30}, 2, 1},
      {1, 3, 5, {7, 8, 9}, {7, 8, 9}, 3, 1},
      {1, 2, 31, {7, 8, 30}, {7, 30, 30}, 1, 1},
      {1, 0, 31, {30, 30, 30}, {30, 30, 30}, 0, 1},
      {1, 2, -1, {7, 8, 30}, {7, 8, 30}, 2, 1},
      {1, 1, 100, {7, 30, 30}, {7, 30, 30}, 1, 2},
      {2, 1, 5, {7, 30, 30}, {7, 30, 30}, 1, 2},
      {1, 2, 5, {7, 8, 30}, {7, 8, 5}, 3, 1},        // the third letter still goes in
      {1, 0, 29, {30, 30, 30}, {29, 30, 30}, 1, 1},  // code 29, the last one with a glyph
  };
  for (const auto& c : cases) {
    log.clear();
    poke16(kState, u16(c.state));
    poke16(kCount, u16(c.count));
    poke16(kHitCell, u16(c.hit));
    poke_bytes(kOwnName, c.name);
    ASSERT_TRUE(frame_of(kNameField));
    EXPECT_EQ(bytes(kOwnName, 3), c.name_after) << c.hit;
    EXPECT_EQ(peek16(kCount), u16(c.count_after)) << c.hit;
    EXPECT_EQ(peek16(kState), u16(c.state_after)) << c.hit;
    // The state before the frame decides: the hit of 100 moves to state 2 and still draws the
    // name, while a frame begun in state 2 draws nothing.
    if (c.state != 1) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    std::vector<logged_call> want;
    for (u32 i = 0; i < 3; ++i) {
      const u8 k = c.name_after[i];
      // A glyph is 2 by 2 and takes four entries, so code 5 starts at 0x421B + 20 = 0x422F.
      want.push_back(k < 30 ? t(9 + 2 * s32(i), 19, 0x421B + 4u * k, 2, 2) : blank(9 + 2 * s32(i), 19, 2, 2));
    }
    EXPECT_EQ(log, want) << c.hit;
  }
}

TEST_F(ScreenElementsTest, PromptBlinksInStateOneAndGoesAtStateTwo) {
  logged(kPanelDraw);
  poke16(kState, 1);
  poke16(kFrames, 0x20);
  ASSERT_TRUE(frame_of(kPrompt));
  std::vector<logged_call> want = {t(5, 24, 0x4351, 2, 4), t(30, 24, 0x435D, 2, 4)};
  // The middle pieces run from column 29 down to 7 between two ends of two columns each, so the
  // box spans columns 5 to 31, the 27 columns the blank covers.
  for (s32 col = 29; col >= 7; --col) want.push_back(t(col, 24, 0x4359, 1, 4));
  want.push_back({kPanelDraw, {7, 25, 12, 0}});
  EXPECT_EQ(log, want);
  log.clear();
  // 0x5F and 0x40 have bit 0x20 clear and blank the box; 0x20 has it set and draws.
  poke16(kFrames, 0x5F);
  ASSERT_TRUE(frame_of(kPrompt));
  EXPECT_EQ(log, (std::vector<logged_call>{blank(5, 24, 27, 4)}));
  log.clear();
  poke16(kFrames, 0x40);
  ASSERT_TRUE(frame_of(kPrompt));
  EXPECT_EQ(log, (std::vector<logged_call>{blank(5, 24, 27, 4)}));
  EXPECT_EQ(peek16(rec + REC_FLAGS), 0u);
  log.clear();
  poke16(kState, 3);
  poke16(rec + REC_FLAGS, 0x0102);
  ASSERT_TRUE(frame_of(kPrompt));
  EXPECT_EQ(log, (std::vector<logged_call>{blank(5, 24, 27, 4)}));
  EXPECT_EQ(peek16(rec + REC_FLAGS), 0x8102u);
}

TEST_F(ScreenElementsTest, TimerRunsFromStateOneAndClosesTheEntryAtTimeOut) {
  poke16(kState, 1);
  u32 divides = kq_n_divides;
  ASSERT_TRUE(frame_of(kTimer));
  // The seconds by 60, then their tens and units of one divide by 10.
  EXPECT_EQ(kq_n_divides - divides, 2u);
  // 1258 / 60 is 20 seconds, drawn as 2 and 0. A digit takes 3 * 4 = 12 entries, so the 2 starts
  // at entry 24.
  EXPECT_EQ(peek16(kTimeLeft), 1258u);
  EXPECT_EQ(log, (std::vector<logged_call>{t(32, 24, 0x43E4 + 24, 3, 4), t(35, 24, 0x43E4, 3, 4)}));
  poke16(kPause, 1);
  divides = kq_n_divides;
  ASSERT_TRUE(frame_of(kTimer));
  EXPECT_EQ(kq_n_divides - divides, 2u);  // paused, the digits still drawn
  EXPECT_EQ(peek16(kTimeLeft), 1258u);
  poke16(kPause, 0);
  int frames = 1;
  // Counted frame n leaves 1259 - n, so frame 1259 leaves 0 and frame 1260 closes the entry. The
  // limit of 2000 ends the loop if the state does not move.
  while (peek16(kState) == 1 && frames < 2000) {
    ASSERT_TRUE(frame_of(kTimer));
    ++frames;
  }
  EXPECT_EQ(frames, 1260);
  EXPECT_EQ(peek16(kState), 2u);
  EXPECT_EQ(log.back(), blank(32, 24, 6, 4));
  EXPECT_EQ(peek16(rec + REC_FLAGS), 0x8000u);
  divides = kq_n_divides;
  ASSERT_TRUE(frame_of(kTimer));
  EXPECT_EQ(kq_n_divides - divides, 0u);  // past state 1: no digits
}

TEST_F(ScreenElementsTest, RankingPanelDrawsOnceThenTurnsItsModels) {
  logged(kLightSetup, 2);
  // Place digits are 6 entries apart, and place 3 leaves the tens column empty. The key is drawn
  // from its units leftwards, two columns a digit: 305 puts 5, 0 and 3 at columns 29, 27 and 25. A
  // key of 0 still draws one digit.
  struct Case {
    s32 place, key;
    u32 divides;  // the place's tens, its units read again, one per digit of the key
    std::vector<logged_call> digits;
  } cases[] = {
      {3, 0, 1 + 1 + 1, {t(3, 18, 0x4297 + 18, 2, 3), t(5, 19, 0x42DB, 2, 2), t(29, 18, 0x43A8, 2, 3)}},
      {12,
       305,
       1 + 1 + 3,
       {t(1, 18, 0x4297 + 6, 2, 3), t(3, 18, 0x4297 + 12, 2, 3), t(5, 19, 0x42DF, 2, 2), t(29, 18, 0x43A8 + 30, 2, 3),
        t(27, 18, 0x43A8, 2, 3), t(25, 18, 0x43A8 + 18, 2, 3)}},
  };
  for (const auto& c : cases) {
    SetUp();
    logged(kLightSetup, 2);
    poke32(kPlace, u32(c.place));
    poke32(kKey, u32(c.key));
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(frame_of(kPanel));
    EXPECT_EQ(kq_n_divides - divides, c.divides) << c.place;
    std::vector<logged_call> want = {t(10, 1, 0x41DF, 20, 3), t(1, 21, 0x42E3, 30, 1), t(31, 18, 0x4301, 2, 4)};
    want.insert(want.end(), c.digits.begin(), c.digits.end());
    want.push_back({kLightSetup, {0x1800, 0x4000, 0, 0, 4, 512}});
    want.push_back({kModelDraw, {3486, 0, 0, u32(-4096), 0, 0, 0}});
    want.push_back({kModelDraw, {3010, 0, 704, 0x00FF8400u, 0, 0, 0}});
    EXPECT_EQ(log, want) << c.place;
    TearDown();
  }
  SetUp();
  logged(kLightSetup, 2);
  poke16(rec + NAME_SET_UP, 1);
  poke16(rec + NAME_CODE, 0x4080);
  const u32 divides = kq_n_divides;
  ASSERT_TRUE(frame_of(kPanel));
  EXPECT_EQ(kq_n_divides, divides);  // drawn once: no digits again
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].a[1], 0x4080u);
  poke16(kPause, 1);
  // The panel keeps its turn angle in NAME_CODE and adds 0x80 a frame unless paused. The sum wraps
  // in 16 bits: 0xFFC0 + 0x80 = 0x10040 is stored as 0x0040.
  poke16(rec + NAME_CODE, 0xFFC0);
  ASSERT_TRUE(frame_of(kPanel));
  EXPECT_EQ(peek16(rec + NAME_CODE), 0xFFC0u);
  poke16(kPause, 0);
  ASSERT_TRUE(frame_of(kPanel));
  EXPECT_EQ(peek16(rec + NAME_CODE), 0x0040u);
}

TEST_F(ScreenElementsTest, WaitingMessageBlinksOnlyInStateThree) {
  poke16(kState, 3);
  // Here NAME_SET_UP is the blink counter: the first frame takes it to 0x0F and blanks the
  // message, the second to 0x10 and draws it.
  poke16(rec + NAME_SET_UP, 0x0E);
  ASSERT_TRUE(frame_of(kWaiting));
  EXPECT_EQ(log, (std::vector<logged_call>{blank(11, 24, 18, 4)}));
  log.clear();
  ASSERT_TRUE(frame_of(kWaiting));
  EXPECT_EQ(log, (std::vector<logged_call>{t(11, 24, 0x445C, 18, 4)}));
  poke16(kPause, 1);
  ASSERT_TRUE(frame_of(kWaiting));
  EXPECT_EQ(peek16(rec + NAME_SET_UP), 0x10u);
  log.clear();
  poke16(kState, 4);
  ASSERT_TRUE(frame_of(kWaiting));
  EXPECT_TRUE(log.empty());
}
