// Scripted inputs: switch spans, gun positions, analog values and the rule
// that a malformed entry ends its list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/inputs.h"
#include "core/scripted_inputs.h"
#include "sound/h8_board.h"

namespace {

class ScriptedInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"VDL_PRESS", "VDL_AIM", "VDL_ANALOG", "VDL_REEL"}) unsetenv(n);
    scripted_inputs_reset();
    vdl_inputs = 0;
    g_pz31_gun_x = 1;
    g_pz31_gun_y = 2;
    g_pz31_gun_off = 0;
    for (u16& a : vdl_analog_in) a = 0;
  }
  void TearDown() override { SetUp(); }

  // The switch word after each frame of [first, last], starting from a word
  // that the step must replace.
  std::vector<u16> words(u32 first, u32 last) {
    std::vector<u16> out;
    for (u64 f = first; f <= last; ++f) {
      vdl_inputs = 0xABCD;
      scripted_inputs_frame(u32(f));
      out.push_back(vdl_inputs);
    }
    return out;
  }
};

TEST_F(ScriptedInputs, PressHoldsBitsForTheirSpanOnly) {
  setenv("VDL_PRESS", "10@100+5", 1);
  const std::vector<u16> w = words(95, 110);
  for (u32 f = 95; f <= 110; ++f) EXPECT_EQ(w[f - 95], (f >= 100 && f <= 104) ? 0x10 : 0) << "frame " << f;
}

TEST_F(ScriptedInputs, PressEntriesOrTogetherAndDefaultToOneFrame) {
  setenv("VDL_PRESS", "1@3, 20@3+2,4@4", 1);
  EXPECT_EQ(words(2, 5), (std::vector<u16>{0, 0x21, 0x24, 0}));
}

TEST_F(ScriptedInputs, SpanAtTheEndOfTheFrameRangeDoesNotWrap) {
  setenv("VDL_PRESS", "8@4294967290+100", 1);
  EXPECT_EQ(words(1, 2), (std::vector<u16>{0, 0}));
  EXPECT_EQ(words(4294967294u, 4294967295u), (std::vector<u16>{8, 8}));
}

TEST_F(ScriptedInputs, MalformedEntryEndsTheListWithALogLine) {
  struct Case {
    const char* text;
    u16 frame5;
    bool logged;
  } cases[] = {
      {"1@5,zz,2@5", 0x1, true},                  // the bad entry ends the list
      {"1@5,4,2@5", 0x1, true},                   // one field is fewer than required
      {"1@5,2@5,", 0x3, false},                   // a trailing "," ends it quietly
      {"", 0x0, false},                           // empty: set, no entries
      {"FFFFFFFFFFFFFFFFFFFF@5", 0xFFFF, false},  // saturates, no overflow
  };
  for (const Case& c : cases) {
    SetUp();
    setenv("VDL_PRESS", c.text, 1);
    testing::internal::CaptureStderr();
    const std::vector<u16> w = words(5, 5);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w[0], c.frame5) << c.text;
    EXPECT_EQ(log.find("[VDL] VDL_PRESS: entry") != std::string::npos, c.logged) << c.text << "\n" << log;
  }
}

TEST_F(ScriptedInputs, AimWithoutPressHasNoEffect) {
  setenv("VDL_AIM", "0.5:0.5@1", 1);
  scripted_inputs_frame(1);
  EXPECT_EQ(g_pz31_gun_x, 1);
  EXPECT_EQ(g_pz31_gun_y, 2);
  EXPECT_EQ(vdl_inputs, 0);
}

TEST_F(ScriptedInputs, AimFollowsTheLatestReachedEntryOnTheGunRange) {
  setenv("VDL_PRESS", "", 1);
  setenv("VDL_AIM", "0.5:0.5@10,1:0@20,-1:9@30", 1);
  struct Step {
    u32 frame;
    u16 x, y;
  } steps[] = {
      {9, 1, 2},                      // before the first entry: untouched
      {10, 457, 161},                 // 91 + 733 * 0.5 = 457.5, 38 + 247 * 0.5 = 161.5, truncated
      {19, 457, 161}, {20, 824, 38},  // a later entry overrides
      {30, 0, 2261},                  // outside the range: clamped to 0, y far off the picture
  };
  for (const Step& s : steps) {
    scripted_inputs_frame(s.frame);
    EXPECT_EQ(g_pz31_gun_x, s.x) << s.frame;
    EXPECT_EQ(g_pz31_gun_y, s.y) << s.frame;
  }
}

TEST_F(ScriptedInputs, AimBeyondTheSixteenBitRangeStopsAtItsEnd) {
  setenv("VDL_PRESS", "", 1);
  // x: 91 + 733 * 100 = 73391, past 65535; y: 38 + 247 * 0.25 = 99.75.
  // Then x: 91 + 733 * 89.2818 = 65534.56, just below the end: truncated.
  setenv("VDL_AIM", "100:0.25@1,89.2818:0@2", 1);
  scripted_inputs_frame(1);
  EXPECT_EQ(g_pz31_gun_x, 65535);
  EXPECT_EQ(g_pz31_gun_y, 99);
  scripted_inputs_frame(2);
  EXPECT_EQ(g_pz31_gun_x, 65534);
  EXPECT_EQ(g_pz31_gun_y, 38);
}

TEST_F(ScriptedInputs, AimThatIsNoNumberIsRejected) {
  setenv("VDL_PRESS", "", 1);
  setenv("VDL_AIM", "nan:0.5@1", 1);
  testing::internal::CaptureStderr();
  scripted_inputs_frame(1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("VDL_AIM: entry \"nan:0.5@1\" is malformed"),
            std::string::npos);
  EXPECT_EQ(g_pz31_gun_x, 1);
}

TEST_F(ScriptedInputs, AnalogSetsAChannelAtItsFrameAndKeepsIt) {
  setenv("VDL_PRESS", "", 1);
  setenv("VDL_ANALOG", "3:1FF@5,9:77@5,0:12345@6", 1);
  scripted_inputs_frame(4);
  EXPECT_EQ(vdl_analog_in[3], 0);
  scripted_inputs_frame(5);
  EXPECT_EQ(vdl_analog_in[3], 0x1FF);
  scripted_inputs_frame(6);
  scripted_inputs_frame(7);
  EXPECT_EQ(vdl_analog_in[3], 0x1FF);
  EXPECT_EQ(vdl_analog_in[0], 0x2345);  // 16 bits of the value
  for (int ch : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(vdl_analog_in[ch], 0) << ch;
}

// Aim and analog entries need all three fields: one without its frame ends
// the list (it is not taken for frame 0).
TEST_F(ScriptedInputs, AimAndAnalogEntriesWithoutAFrameEndTheirLists) {
  setenv("VDL_PRESS", "", 1);
  setenv("VDL_AIM", "0.25:0.5,0.5:0.5@1", 1);
  setenv("VDL_ANALOG", "3:1FF,2:5@1", 1);
  testing::internal::CaptureStderr();
  scripted_inputs_frame(0);
  scripted_inputs_frame(1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_pz31_gun_x, 1);
  EXPECT_EQ(g_pz31_gun_y, 2);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(vdl_analog_in[ch], 0) << ch;
  EXPECT_EQ(log,
            "[VDL] VDL_AIM: entry \"0.25:0.5\" is malformed; the list ends there\n"
            "[VDL] VDL_ANALOG: entry \"3:1FF\" is malformed; the list ends there\n");
}

TEST_F(ScriptedInputs, AnalogChannelSevenIsTheLast) {
  setenv("VDL_PRESS", "", 1);
  setenv("VDL_ANALOG", "7:ABC@5,8:77@5", 1);
  scripted_inputs_frame(5);
  EXPECT_EQ(vdl_analog_in[7], 0xABC);
  for (int ch = 0; ch < 7; ++ch) EXPECT_EQ(vdl_analog_in[ch], 0) << ch;
}

TEST_F(ScriptedInputs, ReelWindsByEachAmountForItsSpan) {
  // 7 on frames 3 and 4, -5 on frame 6 alone: the reel moves by the size of
  // each amount (its direction is the reel's own, and it is far from its
  // ends here).
  setenv("VDL_PRESS", "", 1);
  setenv("VDL_REEL", "7@3+2,-5@6", 1);
  std::vector<int> moves;
  for (u32 f = 2; f <= 7; ++f) {
    const int before = s16(vdl_rotary_in);
    scripted_inputs_frame(f);
    moves.push_back(std::abs(s16(vdl_rotary_in) - before));
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 7, 7, 0, 5, 0}));
}

}  // namespace
